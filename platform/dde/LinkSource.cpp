#include "platform/dde/LinkSource.h"

#include "platform/Failure.h"
#include "platform/dde/LinkFolder.h"
#include "platform/dde/LinkLifetime.h"
#include "platform/dde/PeerCredentials.h"
#include "platform/forms/EventLoop.h"
#include "platform/forms/Form.h"
#include "platform/forms/TextBox.h"
#include "platform/text/CodePage.h"
#include "platform/text/Strings.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform::dde {
namespace {

constexpr int kBacklog = 16;
constexpr int kAcceptsPerTurn = 16;
constexpr int kReadsPerTurn = 16;
constexpr std::int64_t kLastFlushMs = 200;

void RefuseWhatIsInTheWay(const std::filesystem::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && !S_ISSOCK(st.st_mode)) {
        throw Failure::Described(FailureKind::PathFileAccess,
                                 "Something other than a link is in the way: " + path.string());
    }
}

bool FitsAddress(const std::filesystem::path& path) {
    return path.native().size() < sizeof(sockaddr_un{}.sun_path);
}

void Bind(int fd, const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.native().size() + 1);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        throw FailureFromErrno(errno, path.string());
    }
}

// Makes fd listen under path, giving way to a socket file left there by a source that ended
// or held by an older source of the same name; anything else in the way is refused. The
// socket is made ready (bound, private, listening) under a name of its own and then renamed
// into place in one step, so a destination that sees the name can connect at once, and the
// name is never without a socket while an older source gives way.
void ListenAt(int fd, const std::filesystem::path& path) {
    RefuseWhatIsInTheWay(path);
    static unsigned made = 0;
    const auto ready =
        path.parent_path() / (".new-" + std::to_string(::getpid()) + "-" + std::to_string(++made));
    if (!FitsAddress(ready)) {
        // No room for a name of its own: bound in place, a moment before it listens.
        ::unlink(path.c_str());
        Bind(fd, path);
        ::chmod(path.c_str(), 0600);
        if (::listen(fd, kBacklog) != 0) {
            const int err = errno;
            ::unlink(path.c_str());
            throw FailureFromErrno(err, path.string());
        }
        return;
    }
    ::unlink(ready.c_str()); // left by an earlier process of the same id
    Bind(fd, ready);
    ::chmod(ready.c_str(), 0600);
    if (::listen(fd, kBacklog) != 0 || ::rename(ready.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(ready.c_str());
        throw FailureFromErrno(err, path.string());
    }
}

} // namespace

LinkSource::LinkSource(Form& form, std::string application, std::string topic)
    : form_(form), application_(std::move(application)), topic_(std::move(topic)),
      alive_(std::make_shared<bool>(true)) {
    lifetime::WatchProcessEnd();
    path_ = platform::dde::SocketPath(application_, topic_);
    MakePrivateFolder(path_.parent_path());
    listenFd_.Reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!listenFd_) {
        throw FailureFromErrno(errno, path_.string());
    }
    try {
        ListenAt(listenFd_.Get(), path_);
        struct stat st {};
        if (::lstat(path_.c_str(), &st) != 0) {
            const int err = errno;
            throw FailureFromErrno(err, path_.string());
        }
        socketDevice_ = st.st_dev;
        socketInode_ = st.st_ino;
    } catch (...) {
        listenFd_.Reset();
        throw;
    }
    lifetime::AddSource(this);
    pollerId_ = Loop().AddPoller([this] { Service(); });
}

LinkSource::~LinkSource() {
    *alive_ = false;
    if (!lifetime::ProcessExiting()) {
        Loop().RemovePoller(pollerId_);
    }
    Shutdown();
    lifetime::RemoveSource(this);
}

void LinkSource::Shutdown() {
    conversations_.clear();
    if (!listenFd_) {
        return;
    }
    listenFd_.Reset();
    // A later source of the same name may have taken the socket's place: leave it alone.
    struct stat st {};
    if (::lstat(path_.c_str(), &st) == 0 && st.st_dev == socketDevice_ &&
        st.st_ino == socketInode_) {
        ::unlink(path_.c_str());
    }
}

TextBox* LinkSource::FindItem(const std::string& item) const {
    for (Control* c : form_.Controls()) {
        if (c->Kind() == ControlKind::TextBox && text::EqualsNoCase(c->Name(), item)) {
            return static_cast<TextBox*>(c);
        }
    }
    return nullptr;
}

void LinkSource::Service() {
    if (servicing_ || !listenFd_) {
        return;
    }
    servicing_ = true;
    // A poke's Change handler may throw (End) or even destroy this source.
    struct Reset {
        std::shared_ptr<bool> alive;
        bool& flag;
        ~Reset() {
            if (*alive) {
                flag = false;
            }
        }
    } reset{alive_, servicing_};

    AcceptPending();
    for (std::size_t i = 0; i < conversations_.size(); ++i) {
        if (!ReadRequests(*conversations_[i])) {
            return;
        }
    }
    SendChanges();
    DropSilentPeers();
    FlushAndDropFailed();
}

void LinkSource::AcceptPending() {
    for (int i = 0; i < kAcceptsPerTurn; ++i) {
        UniqueFd fd(::accept4(listenFd_.Get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (!fd) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if (!PeerIsThisUser(fd.Get()) || !MakeRoom()) {
            continue;
        }
        conversations_.push_back(std::make_unique<Conversation>(std::move(fd), SteadyMs()));
    }
}

bool LinkSource::MakeRoom() {
    std::size_t waiting = 0;
    Conversation* oldest = nullptr;
    for (const auto& c : conversations_) {
        if (!c->asked && !c->failed) {
            ++waiting;
            if (oldest == nullptr) {
                oldest = c.get();
            }
        }
    }
    if (waiting < kMaxWaiting && conversations_.size() < kMaxConversations) {
        return true;
    }
    if (oldest == nullptr) {
        return false;
    }
    std::erase_if(conversations_, [oldest](const auto& c) { return c.get() == oldest; });
    return true;
}

void LinkSource::DropSilentPeers() {
    const auto now = SteadyMs();
    for (auto& c : conversations_) {
        if (!c->asked && now - c->takenAt >= kFirstRequestMs) {
            c->failed = true;
        }
    }
}

bool LinkSource::ReadRequests(Conversation& c) {
    for (int i = 0; i < kReadsPerTurn && !c.failed; ++i) {
        const auto read = c.connection.ReadSome();
        if (read == Connection::ReadResult::Closed) {
            c.failed = true; // requests that came before the end are still answered
        }
        Message m;
        for (;;) {
            const auto next = c.connection.Reader().Next(m);
            if (next == FrameReader::Result::NeedMore) {
                break;
            }
            if (next == FrameReader::Result::Malformed) {
                c.failed = true;
                break;
            }
            if (!Handle(c, m)) {
                return false;
            }
        }
        if (read != Connection::ReadResult::Data) {
            break;
        }
    }
    return true;
}

namespace {
void Reply(Connection& connection, bool& failed, const Message& m) {
    try {
        if (!connection.Queue(m)) {
            failed = true;
        }
    } catch (const Failure&) {
        failed = true; // a text too long to send ends the conversation
    }
}
} // namespace

bool LinkSource::Handle(Conversation& c, const Message& m) {
    if (m.type != MessageType::Advise && m.type != MessageType::Poke) {
        c.failed = true; // not a request a destination makes
        return true;
    }
    c.asked = true;
    TextBox* box = FindItem(m.item);
    if (box == nullptr) {
        Reply(c.connection, c.failed, {MessageType::Nack, m.item, {}});
        return true;
    }
    if (m.type == MessageType::Advise) {
        auto it = std::find_if(c.advises.begin(), c.advises.end(),
                               [&](const Advise& a) { return text::EqualsNoCase(a.item, m.item); });
        if (it == c.advises.end()) {
            c.advises.push_back({m.item, {}});
            it = c.advises.end() - 1;
        }
        it->lastSent = box->Text();
        Reply(c.connection, c.failed, {MessageType::Data, m.item, it->lastSent});
        return true;
    }
    // The acknowledgement leaves before the Change handler runs: it may end the program.
    Reply(c.connection, c.failed, {MessageType::Ack, m.item, {}});
    if (!c.connection.Flush()) {
        c.failed = true;
    }
    const auto alive = alive_;
    box->SetText(m.text);
    return *alive;
}

void LinkSource::SendChanges() {
    for (auto& c : conversations_) {
        for (auto& a : c->advises) {
            if (c->failed) {
                break;
            }
            const TextBox* box = FindItem(a.item);
            if (box == nullptr || box->Text() == a.lastSent) {
                continue;
            }
            a.lastSent = box->Text();
            Reply(c->connection, c->failed, {MessageType::Data, a.item, a.lastSent});
        }
    }
}

void LinkSource::FlushAndDropFailed() {
    for (auto& c : conversations_) {
        if (!c->failed && !c->connection.Flush()) {
            c->failed = true;
        }
    }
    std::erase_if(conversations_, [](const auto& c) { return c->failed; });
}

void LinkSource::SendLastChanges() {
    if (!listenFd_) {
        return;
    }
    SendChanges();
    const auto deadline = SteadyMs() + kLastFlushMs;
    for (auto& c : conversations_) {
        if (!c->failed) {
            c->connection.FlushUntil(deadline);
        }
    }
}

} // namespace platform::dde
