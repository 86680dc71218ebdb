/*
 * Runs FetchUrlText against a real loopback socket. OneShotServer binds a kernel-chosen port and
 * serves one canned reply on its own thread. It records the request head, which Request hands back
 * after joining that thread. Reply builds a response with Content-Length and Connection: close.
 * The tests check the request line and headers, bodies of error statuses, Windows-1252 decoding,
 * empty text for broken, non-HTTP or oversized replies and for non-http addresses, and that
 * redirects are followed only over http.
 */
#include "platform/http/Http.h"

#include "platform/UniqueFd.h"
#include "platform/text/CodePage.h"
#include "support/ScopedPlatform.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <ostream>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using platform::http::FetchUrlText;

namespace {

// A server on 127.0.0.1 that accepts one connection, reads the request head, sends a fixed
// reply (raw bytes, status line included) and closes.
class OneShotServer {
public:
    // Port zero in addr lets the kernel pick a free port, and getsockname reads it back for
    // Address; the thread starts only after listener_ and port_ are set.
    explicit OneShotServer(std::string reply) : reply_(std::move(reply)) {
        listener_.Reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        ::bind(listener_.Get(), reinterpret_cast<sockaddr*>(&addr), len);
        ::listen(listener_.Get(), 1);
        ::getsockname(listener_.Get(), reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    // Joining here keeps Serve from touching reply_ and request_ after they are destroyed, and a
    // std::thread still joinable at destruction would call std::terminate.
    ~OneShotServer() {
        if (thread_.joinable()) {
            thread_.join();
        }
    }

    std::string Address(const std::string& path = "/") const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    // The request head the client sent (valid after the fetch returned).
    std::string Request() {
        if (thread_.joinable()) {
            thread_.join();
        }
        return request_;
    }

private:
    void Serve() {
        pollfd p{listener_.Get(), POLLIN, 0};
        // The 5000 ms limit lets Serve, and so the destructor's join, end when the client never
        // connects, as for addresses refused before connecting.
        if (::poll(&p, 1, 5000) != 1) {
            return; // no client: the test fails on its own expectations
        }
        const platform::UniqueFd fd(::accept(listener_.Get(), nullptr, nullptr));
        char buffer[4096];
        // Reads only up to the blank line ending the head; a GET carries no body, so nothing after
        // it is awaited.
        while (request_.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = ::recv(fd.Get(), buffer, sizeof buffer, 0);
            if (n <= 0) {
                break;
            }
            request_.append(buffer, static_cast<std::size_t>(n));
        }
        std::size_t sent = 0;
        // send may write only part of the buffer, so it loops; MSG_NOSIGNAL turns a client that
        // closed early, as in the tooLong case, into an error instead of a SIGPIPE that would end
        // the test process.
        while (sent < reply_.size()) {
            const ssize_t n =
                ::send(fd.Get(), reply_.data() + sent, reply_.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) {
                break; // the client gave up
            }
            sent += static_cast<std::size_t>(n);
        }
        ::shutdown(fd.Get(), SHUT_WR);
    }

    std::string reply_;
    std::string request_;
    platform::UniqueFd listener_;
    int port_ = 0;
    std::thread thread_;
};

// Reply("HTTP/1.1 200 OK", "ok") gives "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection:
// close\r\n\r\nok"; each header in extraHeaders must end in "\r\n".
std::string Reply(const std::string& statusLine, const std::string& body,
                  const std::string& extraHeaders = "") {
    return statusLine + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" +
           extraHeaders + "Connection: close\r\n\r\n" + body;
}

class FetchUrlTextTest : public ::testing::Test {
protected:
    testsupport::TempDir temp;
    testsupport::ScopedPlatform platform{temp.Path(), nullptr};
};

TEST_F(FetchUrlTextTest, request_isAPlainGetWithAgentAndNoCache) {
    OneShotServer server(Reply("HTTP/1.1 200 OK", "ok"));
    EXPECT_EQ(FetchUrlText(server.Address("/api_search.php?auth=x&artist=a%20b")), "ok");
    const std::string request = server.Request();
    // rfind from position 0 tests for a prefix: the request line carries the path and query
    // exactly as given, "%20" left encoded.
    EXPECT_EQ(request.rfind("GET /api_search.php?auth=x&artist=a%20b HTTP/1.1\r\n", 0), 0u);
    EXPECT_NE(request.find("\r\nUser-Agent: Orvane/2.2\r\n"), std::string::npos);
    EXPECT_NE(request.find("\r\nCache-Control: no-cache\r\n"), std::string::npos);
    EXPECT_NE(request.find("\r\nPragma: no-cache\r\n"), std::string::npos);
}

struct ReplyCase {
    const char* name;
    std::string reply; // raw bytes the server sends
    std::string text;  // what FetchUrlText gives
};

// Lets gtest print a case by its name rather than by the raw reply bytes.
void PrintTo(const ReplyCase& c, std::ostream* os) {
    *os << c.name;
}

class FetchReplyTest : public FetchUrlTextTest, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(FetchReplyTest, reply_givesBodyOrEmptyText) {
    OneShotServer server(GetParam().reply);
    EXPECT_EQ(FetchUrlText(server.Address()), GetParam().text);
}

// Status codes do not matter, only whether a whole reply arrived: bodies of 404 and 500 come back,
// and a body ending at close is taken without Content-Length. A body one byte over kMaxReplyBytes
// gives empty text rather than a truncated one.
INSTANTIATE_TEST_SUITE_P(
    FetchUrlText, FetchReplyTest,
    ::testing::Values(
        ReplyCase{"errorStatusBodyReturned", Reply("HTTP/1.1 404 Not Found", "no such page"),
                  "no such page"},
        ReplyCase{"serverErrorBodyReturned", Reply("HTTP/1.1 500 Oops", "<b>err</b>"),
                  "<b>err</b>"},
        // Every byte one Windows-1252 character: 0x92 right quote, 0xE9 e acute, NUL kept.
        ReplyCase{"bytesOneToOne", Reply("HTTP/1.1 200 OK", std::string("a\x92\xe9\0z", 5)),
                  std::string("a\u2019\u00e9\0z", 8)},
        ReplyCase{"bodyEndedByClose", "HTTP/1.0 200 OK\r\n\r\nuntil the end", "until the end"},
        ReplyCase{"emptyBody", Reply("HTTP/1.1 200 OK", ""), ""},
        // The connection ends before the announced length: a broken transfer.
        ReplyCase{"cutShort", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n<text>partial", ""},
        ReplyCase{"notHttp", "SSH-2.0-OpenSSH\r\n", ""},
        ReplyCase{"tooLong",
                  Reply("HTTP/1.1 200 OK", std::string(platform::http::kMaxReplyBytes + 1, 'x')),
                  ""}),
    [](const auto& p) { return std::string(p.param.name); });

// target is built first so its address can go into first's Location header; target.Request then
// shows the redirect reached "/new".
TEST_F(FetchUrlTextTest, redirect_isFollowedOverHttp) {
    OneShotServer target(Reply("HTTP/1.1 200 OK", "moved here"));
    OneShotServer first(
        Reply("HTTP/1.1 302 Found", "", "Location: " + target.Address("/new") + "\r\n"));
    EXPECT_EQ(FetchUrlText(first.Address("/old")), "moved here");
    EXPECT_EQ(target.Request().rfind("GET /new ", 0), 0u);
}

// A Location with another scheme is not followed, and the redirect's own body is not returned
// either.
TEST_F(FetchUrlTextTest, redirectToOtherScheme_givesEmptyText) {
    OneShotServer first(
        Reply("HTTP/1.1 302 Found", "redirect body", "Location: file:///etc/hostname\r\n"));
    EXPECT_EQ(FetchUrlText(first.Address()), "");
}

TEST_F(FetchUrlTextTest, addressNotHttp_givesEmptyText) {
    // The address must be a full http URL with a host, so a bare path with a query is refused like
    // the other schemes.
    for (const char* address : {"", "file:///etc/hostname", "ftp://127.0.0.1/x", "not an address",
                                "http://", "/api_search.php?auth=&artist="}) {
        EXPECT_EQ(FetchUrlText(address), "") << address;
    }
}

} // namespace
