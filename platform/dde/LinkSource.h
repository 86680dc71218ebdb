#pragma once
// The source side of the link channel: a form that answers links under an application name
// and a topic. Its items are the form's text boxes, found by name ignoring letter case. A
// destination that links an item gets its text at once and again whenever it changes
// (changes are found by comparing on every turn of the event loop); a poke sets the text
// (TextBox::SetText, so the form's Change handler runs). When the source ends (destroyed,
// or the process exits) its links close.
//
// The source listens on a Unix domain socket in the private link folder (LinkFolder.h);
// a later source of the same name takes the name over, and links already open stay with the
// source that answered them. Only peers of the same user are served.
#include "platform/UniqueFd.h"
#include "platform/dde/Connection.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace platform {
class Form;
class TextBox;
} // namespace platform

namespace platform::dde {

class LinkSource {
public:
    // Starts listening at once. Throws platform::Failure when the link folder is not private
    // or the socket cannot be made. The form must outlive the source (make the source a
    // member declared after the form's controls).
    LinkSource(Form& form, std::string application, std::string topic);
    ~LinkSource();
    LinkSource(const LinkSource&) = delete;
    LinkSource& operator=(const LinkSource&) = delete;

    const std::string& Application() const { return application_; }
    const std::string& Topic() const { return topic_; }
    const std::filesystem::path& SocketPath() const { return path_; }
    // Open conversations.
    std::size_t LinkCount() const { return conversations_.size(); }

    // One turn: takes new links, answers requests, sends changed texts. The event loop calls
    // it on every turn; a call from inside one of its own pokes does nothing.
    void Service();

    // Sends changed texts and whatever the sockets take now (the program is ending).
    void SendLastChanges();
    // Closes every link and the socket, and removes the socket's file when it is still ours.
    void Shutdown();

    static constexpr std::size_t kMaxConversations = 64;
    // A peer that has not made a whole request this long after it was taken is dropped, and
    // at most kMaxWaiting such peers are kept (a new one pushes the oldest out), so idle
    // connections can never keep a destination from linking.
    static constexpr std::int64_t kFirstRequestMs = 1000;
    static constexpr std::size_t kMaxWaiting = 16;

private:
    struct Advise {
        std::string item;
        std::string lastSent;
    };
    struct Conversation {
        Conversation(UniqueFd fd, std::int64_t now) : connection(std::move(fd)), takenAt(now) {}
        Connection connection;
        std::vector<Advise> advises;
        std::int64_t takenAt; // steady-clock ms
        bool asked = false;   // has made a request
        bool failed = false;
    };

    TextBox* FindItem(const std::string& item) const;
    void AcceptPending();
    // Makes room for one more peer: drops the oldest waiting one when too many wait or when
    // the conversations are full. False when there is no room all the same.
    bool MakeRoom();
    void DropSilentPeers();
    // Handles the requests that arrived; false when the source was destroyed meanwhile.
    bool ReadRequests(Conversation& c);
    bool Handle(Conversation& c, const Message& m);
    void SendChanges();
    void FlushAndDropFailed();

    Form& form_;
    std::string application_;
    std::string topic_;
    std::filesystem::path path_;
    UniqueFd listenFd_;
    dev_t socketDevice_ = 0;
    ino_t socketInode_ = 0;
    std::vector<std::unique_ptr<Conversation>> conversations_;
    int pollerId_ = 0;
    bool servicing_ = false;
    std::shared_ptr<bool> alive_;
};

} // namespace platform::dde
