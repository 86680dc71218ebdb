/*
 * Runs an HTTP server on a background thread that takes one connection at a time. The constructor
 * binds a loopback socket to a port the kernel picks, reads that port back and starts Serve, which
 * answers each connection with one reply and then closes it. Reply picks the reply for the request
 * line's hid value, and Configure points the program's service addresses at this port. The
 * destructor shuts the listening socket down so that the blocked accept fails and Serve returns,
 * then joins the thread.
 */
#pragma once
// A lyrics service on 127.0.0.1 that sends the lyrics replies a test gives, byte for byte: for
// texts the stand-in service never sends (a lyric with lone line feeds, a lyric holding the
// service's not-found reply). An id it does not know gets the not-found reply.
#include "platform/UniqueFd.h"
#include "platform/config/Config.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <stdexcept>
#include <string>
#include <thread>

namespace testsupport {

class RawLyricsService {
public:
    explicit RawLyricsService(std::map<std::string, std::string> repliesById)
        : replies_(std::move(repliesById)) {
        listen_.Reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        // Value-initialising leaves the port at zero, so the kernel picks a free one; getsockname
        // then writes it back into address, which is why length is passed by pointer.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (!listen_ ||
            ::bind(listen_.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listen_.Get(), 8) != 0 ||
            ::getsockname(listen_.Get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            throw std::runtime_error("the raw lyrics service cannot listen");
        }
        port_ = ntohs(address.sin_port);
        // Started last, once replies_, listen_ and port_ are set, because Serve reads them from
        // the other thread.
        thread_ = std::thread([this] { Serve(); });
    }
    ~RawLyricsService() {
        ::shutdown(listen_.Get(), SHUT_RDWR); // ends the accept below
        // listen_ is closed only after this join, when the members are destroyed, so Serve never
        // works on a closed descriptor.
        thread_.join();
    }
    RawLyricsService(const RawLyricsService&) = delete;
    RawLyricsService& operator=(const RawLyricsService&) = delete;

    // Points the program's lyrics service at this one.
    void Configure() const {
        auto& config = platform::Config::Instance();
        const std::string address = "http://127.0.0.1:" + std::to_string(port_);
        config.Set(platform::keys::kLyricsServiceAddress, address);
        config.Set(platform::keys::kMakerSiteAddress, address);
        config.Set(platform::keys::kLyricsServiceAccessCode, "TestAccessKey");
    }

    // A lyrics reply as the service lays it out, the lyric's bytes as given.
    static std::string LyricsReply(const std::string& title, const std::string& artist,
                                   const std::string& lyric) {
        // The fields are pasted in without XML escaping, and every line ends in CRLF, so a lyric
        // holding '<', '&' or lone line feeds reaches the program unchanged.
        return "<?xml version=\"1.0\"?>\r\n<response code=\"0\">\r\n<lyric hid=\"x\">\r\n<title>" +
               title + "</title>\r\n<artist>\r\n<name>" + artist +
               "</name>\r\n</artist>\r\n<text>" + lyric + "</text>\r\n</lyric>\r\n</response>\r\n";
    }

private:
    void Serve() {
        while (true) {
            const platform::UniqueFd client(
                ::accept4(listen_.Get(), nullptr, nullptr, SOCK_CLOEXEC));
            if (!client) {
                return;
            }
            std::string request;
            char buffer[1024];
            // Reads until the blank line that ends the headers, or until the peer closes or read
            // fails; a request body is not waited for.
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = ::read(client.Get(), buffer, sizeof buffer);
                if (n <= 0) {
                    break;
                }
                request.append(buffer, static_cast<std::size_t>(n));
            }
            // Only the request line is used; if no CRLF arrived, find gives npos and the whole
            // text is taken.
            const std::string body = Reply(request.substr(0, request.find("\r\n")));
            const std::string response = "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n"
                                         "Content-Length: " +
                                         std::to_string(body.size()) +
                                         "\r\nConnection: close\r\n\r\n" + body;
            // write may send less than asked, so the loop resumes at sent; client's descriptor
            // closes at the end of the iteration, which with Connection: close ends the reply.
            std::size_t sent = 0;
            while (sent < response.size()) {
                const ssize_t n =
                    ::write(client.Get(), response.data() + sent, response.size() - sent);
                if (n <= 0) {
                    break;
                }
                sent += static_cast<std::size_t>(n);
            }
        }
    }

    // The reply to a request line "GET /api_lyrics.php?...&hid=<id> HTTP/1.1".
    std::string Reply(const std::string& requestLine) const {
        const auto start = requestLine.find("hid=");
        if (start != std::string::npos) {
            // Example: in "GET /api_lyrics.php?a=1&hid=song HTTP/1.1" the id runs from after
            // "hid=" to the space, giving "song"; with neither '&' nor a space after it, end is
            // npos and the rest of the line is taken.
            const auto end = requestLine.find_first_of("& ", start);
            const auto it = replies_.find(requestLine.substr(start + 4, end - start - 4));
            if (it != replies_.end()) {
                return it->second;
            }
        }
        return "<?xml version=\"1.0\"?>\r\n<response code=\"4\">NOT_FOUND</response>\r\n";
    }

    std::map<std::string, std::string> replies_;
    platform::UniqueFd listen_;
    int port_ = 0;
    std::thread thread_;
};

} // namespace testsupport
