#include "platform/dde/DestinationLinks.h"

#include "platform/Failure.h"
#include "platform/dde/LinkChannel.h"
#include "platform/dde/LinkFolder.h"
#include "platform/dde/LinkLifetime.h"
#include "platform/dde/LinkSource.h"
#include "platform/dde/PeerCredentials.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/EventLoop.h"
#include "platform/text/CodePage.h"
#include "platform/text/Strings.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform::dde {
namespace {

constexpr int kDefaultTimeoutMs = 5000;
constexpr int kReadsPerTurn = 16;
constexpr int kWaitSliceMs = 50;

[[noreturn]] void NoSource() {
    Fail(FailureKind::LinkNoResponse);
}
[[noreturn]] void Refused() {
    Fail(FailureKind::LinkRefused);
}
[[noreturn]] void TimedOut() {
    Fail(FailureKind::LinkTimeout);
}
[[noreturn]] void Quit() {
    Fail(FailureKind::LinkPeerQuit);
}
[[noreturn]] void NoConversation() {
    Fail(FailureKind::LinkNotOpen);
}

// LinkTimeout counts tenths of a second; zero or less means the default.
int TimeoutMs(const TextBox& box) {
    return box.LinkTimeout > 0 ? std::min(box.LinkTimeout, 65535) * 100 : kDefaultTimeoutMs;
}

struct Topic {
    std::string application;
    std::string topic;
};

std::optional<Topic> SplitTopic(const std::string& linkTopic) {
    const auto bar = linkTopic.find('|');
    if (bar == std::string::npos || bar == 0 || bar + 1 == linkTopic.size()) {
        return std::nullopt;
    }
    return Topic{linkTopic.substr(0, bar), linkTopic.substr(bar + 1)};
}

// A connected socket to the source listening on path, or none. Only a source run by this
// user is taken (the caller has checked that its folder is private to this user). The socket
// file's identity goes to st.
UniqueFd ConnectTo(const std::filesystem::path& path, struct stat& st) {
    if (::lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) {
        return {};
    }
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd) {
        return {};
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.native().size() + 1);
    if (::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        !PeerIsThisUser(fd.Get())) {
        return {};
    }
    return fd;
}

} // namespace

DestinationLinks::Link::~Link() {
    if (pollerId != 0 && !lifetime::ProcessExiting()) {
        Loop().RemovePoller(pollerId);
    }
}

DestinationLinks::Link* DestinationLinks::Find(std::uint64_t serial) {
    const auto it = links_.find(serial);
    return it == links_.end() ? nullptr : it->second.get();
}

namespace {
// Marks a link busy for a while and restores its mark after, when it is still there.
template <class FindFn> class BusyMark {
public:
    BusyMark(FindFn find, std::uint64_t serial) : find_(find), serial_(serial) {
        if (auto* link = find_(serial_)) {
            before_ = link->busy;
            link->busy = true;
        }
    }
    ~BusyMark() {
        if (auto* link = find_(serial_)) {
            link->busy = before_;
        }
    }
    BusyMark(const BusyMark&) = delete;
    BusyMark& operator=(const BusyMark&) = delete;

private:
    FindFn find_;
    std::uint64_t serial_;
    bool before_ = false;
};
} // namespace

std::optional<std::string> DestinationLinks::Connect(TextBox& box) {
    Disconnect(box);
    const auto topic = SplitTopic(box.LinkTopic);
    if (!topic) {
        NoSource();
    }
    std::filesystem::path path;
    try {
        path = SocketPath(topic->application, topic->topic);
    } catch (const Failure&) {
        NoSource();
    }
    // Watched from before the attempt: a source that starts after it is seen as a change.
    if (folderWatch_.Watch(path.parent_path())) {
        triedAt_[&box] = folderWatch_.Changes();
    }
    if (!FolderUsable(path.parent_path())) {
        NoSource();
    }
    struct stat st {};
    UniqueFd fd = ConnectTo(path, st);
    if (!fd) {
        NoSource();
    }
    auto link = std::make_unique<Link>(std::move(fd));
    link->box = &box;
    link->item = box.LinkItem;
    link->path = path;
    link->serial = nextSerial_++;
    link->nextCheck = Loop().NowMs() + kSourceCheckMs;
    link->socketDevice = st.st_dev;
    link->socketInode = st.st_ino;
    // The request goes out without waiting: a fresh socket takes a small frame at once, and
    // whatever it did not take the poller sends.
    if (!link->connection.Queue({MessageType::Advise, link->item, {}}) ||
        !link->connection.Flush()) {
        NoSource();
    }
    const auto serial = link->serial;
    links_[serial] = std::move(link);
    byBox_[&box] = serial;

    // A source of this process answers only when it is served: serve it now, so that its
    // answer is here at once. Any other source answers on a later turn of the loop.
    if (LinkSource* local = lifetime::LocalSource(path)) {
        local->Service();
    }
    Link* opened = Find(serial);
    if (opened == nullptr) {
        // A Change handler run by the local source closed it again.
        Fail(FailureKind::LinkClosed);
    }
    ReadArrived(*opened);
    TakeOpenAnswer(*opened);
    if (opened->refused) {
        Close(serial, Tell::Nothing);
        Refused();
    }
    if (opened->opening && opened->ended) {
        Close(serial, Tell::Nothing);
        NoSource(); // closed before answering: a source that refused this user
    }
    opened->pollerId = Loop().AddPoller([this, serial] { Service(serial); });
    if (opened->opening) {
        return std::nullopt; // the poller delivers the text, or gives the link up
    }
    std::string first = std::move(opened->inbox.front().text);
    opened->inbox.pop_front();
    return first;
}

bool DestinationLinks::WakeWhenSourceMayStart(TextBox& box, std::function<void()> wake) {
    const auto tried = triedAt_.find(&box);
    return tried != triedAt_.end() &&
           folderWatch_.WakeOnChange(&box, tried->second, std::move(wake));
}

void DestinationLinks::Forget(TextBox& box) {
    triedAt_.erase(&box);
    folderWatch_.Forget(&box);
}

bool DestinationLinks::SourceHoldsName(const Link& link) {
    struct stat st {};
    return ::lstat(link.path.c_str(), &st) == 0 && st.st_dev == link.socketDevice &&
           st.st_ino == link.socketInode;
}

bool DestinationLinks::FolderUsable(const std::filesystem::path& folder) {
    const auto check = CheckFolder(folder);
    if (check.state != FolderCheck::State::Unusable) {
        reportedFolderProblem_.clear();
        return check.state == FolderCheck::State::Private; // a missing one: no source yet
    }
    const std::string message = UnusableFolderMessage(folder, check.problem);
    if (message != reportedFolderProblem_) {
        // Told once per cause, however often the link is tried (a timer tries under the box).
        reportedFolderProblem_ = message;
        MsgBox(message, MsgButtons::OK, MsgIcon::Critical);
    }
    return false;
}

void DestinationLinks::Disconnect(TextBox& box) {
    const auto it = byBox_.find(&box);
    if (it != byBox_.end()) {
        Close(it->second, Tell::Nothing);
    }
}

void DestinationLinks::Poke(TextBox& box) {
    const auto it = byBox_.find(&box);
    if (it == byBox_.end()) {
        NoConversation();
    }
    const auto serial = it->second;
    Link* link = Find(serial);
    if (link == nullptr) {
        NoConversation();
    }
    if (link->ended) {
        Quit();
    }
    const int timeout = TimeoutMs(box);
    if (!link->connection.Queue({MessageType::Poke, link->item, box.Text()})) {
        Fail(FailureKind::LinkMessageLost);
    }
    if (!link->connection.FlushUntil(SteadyMs() + timeout)) {
        TimedOut();
    }
    if (Await(serial, MessageType::Ack, MessageType::Nack, timeout).type == MessageType::Nack) {
        Refused();
    }
}

void DestinationLinks::ReadArrived(Link& link) {
    for (int i = 0; i < kReadsPerTurn && !link.ended; ++i) {
        const auto read = link.connection.ReadSome();
        if (read == Connection::ReadResult::Closed) {
            link.ended = true; // what came before the end is still taken below
        }
        Message m;
        FrameReader::Result next;
        while ((next = link.connection.Reader().Next(m)) == FrameReader::Result::Message) {
            link.inbox.push_back(std::move(m));
        }
        if (next == FrameReader::Result::Malformed) {
            link.ended = true;
        }
        if (read != Connection::ReadResult::Data) {
            break;
        }
    }
}

void DestinationLinks::TakeOpenAnswer(Link& link) {
    if (!link.opening || link.inbox.empty()) {
        return;
    }
    const Message& m = link.inbox.front();
    if (m.type == MessageType::Data && text::EqualsNoCase(m.item, link.item)) {
        link.opening = false; // the first text stays at the front for the box
    } else if (m.type == MessageType::Nack) {
        link.inbox.pop_front();
        link.refused = true;
    } else {
        link.ended = true; // anything else first: not a source
    }
}

Message DestinationLinks::Await(std::uint64_t serial, MessageType yes, MessageType no,
                                int timeoutMs) {
    auto find = [this](std::uint64_t s) { return Find(s); };
    BusyMark<decltype(find)> mark(find, serial);
    const auto deadline = SteadyMs() + timeoutMs;
    for (;;) {
        Link* link = Find(serial);
        if (link == nullptr) {
            Fail(FailureKind::LinkClosed);
        }
        Message m;
        FrameReader::Result next;
        while ((next = link->connection.Reader().Next(m)) == FrameReader::Result::Message) {
            if (link->opening) {
                // The answer to the link request comes first; its text waits for the poller.
                link->inbox.push_back(std::move(m));
                TakeOpenAnswer(*link);
                if (link->refused) {
                    Close(serial, Tell::Failed);
                    Refused();
                }
                continue;
            }
            if (m.type == yes || m.type == no) {
                return m;
            }
            link->inbox.push_back(std::move(m));
        }
        if (next == FrameReader::Result::Malformed) {
            link->ended = true;
        }
        if (link->ended) {
            Quit();
        }
        const auto left = deadline - SteadyMs();
        if (left <= 0) {
            TimedOut();
        }
        // A source in this process answers only when it is served; serve it here.
        if (LinkSource* local = lifetime::LocalSource(link->path)) {
            local->Service();
            link = Find(serial);
            if (link == nullptr) {
                continue;
            }
            link->connection.WaitReadable(1);
        } else {
            link->connection.WaitReadable(
                static_cast<int>(std::min<std::int64_t>(left, kWaitSliceMs)));
        }
        if (link->connection.ReadSome() == Connection::ReadResult::Closed) {
            link->ended = true; // what came before the end is still read above
        }
    }
}

void DestinationLinks::Service(std::uint64_t serial) {
    Link* link = Find(serial);
    if (link == nullptr || link->busy) {
        return;
    }
    auto find = [this](std::uint64_t s) { return Find(s); };
    BusyMark<decltype(find)> mark(find, serial);
    if (link->connection.HasPending() && !link->connection.Flush()) {
        link->ended = true;
    }
    ReadArrived(*link);
    TakeOpenAnswer(*link);
    if (link->refused) {
        Close(serial, Tell::Failed);
        return;
    }
    if (link->opening) {
        // A source that ended is given up, and so is one whose name another source has
        // taken over meanwhile; the box may try again later. A source that still holds its
        // name is waited for however long it takes to answer: it may still offer a link.
        if (link->ended) {
            Close(serial, Tell::Failed);
        } else if (Loop().NowMs() >= link->nextCheck) {
            if (SourceHoldsName(*link)) {
                link->nextCheck = Loop().NowMs() + kSourceCheckMs;
            } else {
                Close(serial, Tell::Failed);
            }
        }
        return;
    }
    // The box's Change handler may close or re-open the link: look it up after each text.
    while ((link = Find(serial)) != nullptr && !link->inbox.empty()) {
        const Message m = std::move(link->inbox.front());
        link->inbox.pop_front();
        if (m.type == MessageType::Advise || m.type == MessageType::Poke) {
            link->ended = true; // a source never asks: not a source
            break;
        }
        if (m.type == MessageType::Data && text::EqualsNoCase(m.item, link->item)) {
            link->box->LinkReceived(m.text);
        }
    }
    if (link != nullptr && link->ended) {
        Close(serial, Tell::Closed);
    }
}

void DestinationLinks::Close(std::uint64_t serial, Tell tell) {
    const auto it = links_.find(serial);
    if (it == links_.end()) {
        return;
    }
    TextBox* box = it->second->box;
    if (const auto b = byBox_.find(box); b != byBox_.end() && b->second == serial) {
        byBox_.erase(b);
    }
    links_.erase(it);
    if (tell == Tell::Closed) {
        box->LinkClosed();
    } else if (tell == Tell::Failed) {
        box->LinkFailed();
    }
}

} // namespace platform::dde
