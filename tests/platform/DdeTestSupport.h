#pragma once
// Shared helpers of the link channel tests: a relay-like source form, a main-window-like
// destination form, a fixture with a private link folder, and raw socket helpers that play
// a misbehaving or foreign peer.
#include "support/FormsTest.h"

#include "platform/Failure.h"
#include "platform/UniqueFd.h"
#include "platform/dde/Frame.h"
#include "platform/dde/LinkChannel.h"
#include "platform/dde/LinkFolder.h"
#include "platform/dde/LinkSource.h"
#include "platform/forms/EventLoop.h"
#include "platform/forms/Form.h"
#include "platform/forms/TextBox.h"

#include <chrono>
#include <cstring>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace ddetest {

// How long a test waits for what must happen, in real time, before it counts as a hang.
// Waits return as soon as their condition holds, so on a loaded machine a passing test
// takes only as long as it must, and only a failing run waits this long.
inline constexpr int kHangMs = 60000;

// The source side: one linked text box and one more.
class RelayForm : public platform::Form {
public:
    RelayForm() : Form("orvaneLinkFrm") {
        lyricUrl.Change = [this] {
            changes.push_back(lyricUrl.Text());
            if (onChange) {
                onChange(lyricUrl.Text());
            }
        };
    }
    platform::TextBox lyricUrl{*this, "lyricUrl"};
    platform::TextBox other{*this, "other"};
    std::vector<std::string> changes;
    std::function<void(const std::string&)> onChange;
};

// The destination side: a hidden box linked to the relay's item.
class MainForm : public platform::Form {
public:
    explicit MainForm(const std::string& topic = "Quarnel|orvaneLinkfrm",
                      const std::string& item = "lyricUrl")
        : Form("orvaneFrm") {
        lyricLink.LinkTopic = topic;
        lyricLink.LinkItem = item;
        lyricLink.LinkTimeout = 20; // 2 s, so a fault fails fast
        lyricLink.Change = [this] { received.push_back(lyricLink.Text()); };
        lyricLink.LinkClose = [this] { ++closes; };
    }
    platform::TextBox lyricLink{*this, "lyricLink"};
    std::vector<std::string> received;
    int closes = 0;
};

class DdeTest : public testsupport::FormsTest {
protected:
    // Text boxes link through the channel, whose sockets go to the test's own folder.
    testsupport::ScopedPlatform::Options PlatformOptions() const override {
        return {.linkChannel = true};
    }
    void SetUp() override {
        FormsTest::SetUp();
        linkFolder = platform::dde::LinkFolder();
    }

    // Turns the loop (virtual clock) until the condition holds or real time runs out.
    static bool Pump(const std::function<bool()>& done, int timeoutMs = kHangMs) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            platform::Loop().Advance(1);
            if (done()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }

    std::filesystem::path linkFolder;
};

// The number of the Failure that f throws; 0 when it throws none.
inline int FailureNumber(const std::function<void()>& f) {
    try {
        f();
    } catch (const platform::Failure& e) {
        return e.Number();
    }
    return 0;
}

// A blocking client socket connected to path, or none.
inline platform::UniqueFd RawConnect(const std::filesystem::path& path) {
    platform::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return {};
    }
    return fd;
}

// A listening socket at path, or none.
inline platform::UniqueFd RawListen(const std::filesystem::path& path) {
    platform::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (::bind(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd.Get(), 4) != 0) {
        return {};
    }
    return fd;
}

inline void RawSend(int fd, const std::string& bytes) {
    (void)::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

// What a raw peer reads until the other end closes (closed = true) or time runs out.
struct ReadOutcome {
    std::string bytes;
    bool closed = false;
};

// Reads until the peer closes or the time runs out; pump runs between waits (a source in
// this process answers only when served).
inline ReadOutcome ReadUntilClosed(int fd, int timeoutMs,
                                   const std::function<void()>& pump = nullptr) {
    ReadOutcome out;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        if (pump) {
            pump();
        }
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 5) <= 0) {
            continue;
        }
        char buffer[4096];
        const auto n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            out.closed = true;
            return out;
        }
        out.bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
}

// Four bytes, big-endian.
inline std::string U32(std::uint32_t v) {
    return {static_cast<char>((v >> 24) & 0xFF), static_cast<char>((v >> 16) & 0xFF),
            static_cast<char>((v >> 8) & 0xFF), static_cast<char>(v & 0xFF)};
}

// A frame with explicit fields, for malformed cases: payload length, type byte, item
// length, then item and text bytes as given.
inline std::string RawFrame(std::uint32_t payloadLength, char type, std::uint32_t itemLength,
                            const std::string& rest) {
    return U32(payloadLength) + type + U32(itemLength) + rest;
}

} // namespace ddetest
