#pragma once
// The link backend of text boxes (see LinkChannel.h for what it does).
#include "platform/UniqueFd.h"
#include "platform/dde/Connection.h"
#include "platform/dde/LinkFolderWatch.h"
#include "platform/forms/TextBox.h"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>

namespace platform::dde {

class DestinationLinks : public TextLinkBackend {
public:
    std::optional<std::string> Connect(TextBox& box) override;
    void Disconnect(TextBox& box) override;
    void Poke(TextBox& box) override;
    bool WakeWhenSourceMayStart(TextBox& box, std::function<void()> wake) override;
    void Forget(TextBox& box) override;

    std::size_t OpenLinks() const { return links_.size(); }

private:
    struct Link {
        explicit Link(UniqueFd fd) : connection(std::move(fd)) {}
        ~Link();
        TextBox* box = nullptr;
        std::string item;
        std::filesystem::path path;
        Connection connection;
        std::deque<Message> inbox;
        std::uint64_t serial = 0;
        int pollerId = 0;
        bool busy = false;          // being read or waited on: the poller leaves it alone
        bool ended = false;         // the source closed the conversation
        bool opening = true;        // the link request is not answered yet
        bool refused = false;       // the source refused the link request (no such item)
        std::int64_t nextCheck = 0; // loop-clock ms at which an unanswered open looks whether
                                    // its source still holds the name
        dev_t socketDevice = 0;     // the socket file connected to
        ino_t socketInode = 0;
    };

    Link* Find(std::uint64_t serial);
    // True when the link folder is private to this user. An unusable one (another user's,
    // open to others, a link or a file in its place) is refused, and the user is told in a
    // critical message box once per cause.
    bool FolderUsable(const std::filesystem::path& folder);
    // Reads what has arrived (without waiting) into the link's inbox; marks the link ended
    // when the source closed it or sent something malformed.
    static void ReadArrived(Link& link);
    // Takes the answer to the link request off the front of the inbox, when it is there:
    // the first text (kept at the front for the box), or the source's refusal.
    static void TakeOpenAnswer(Link& link);
    // Waits for the source's answer to a poke (one of the two types), keeping other
    // messages for the poller. Throws Failure on time-out or when the conversation ends.
    Message Await(std::uint64_t serial, MessageType yes, MessageType no, int timeoutMs);
    void Service(std::uint64_t serial);
    enum class Tell { Nothing, Closed, Failed };
    void Close(std::uint64_t serial, Tell tell);

    std::map<std::uint64_t, std::unique_ptr<Link>> links_;
    std::map<TextBox*, std::uint64_t> byBox_;
    std::uint64_t nextSerial_ = 1;
    // True when the socket file at the link's path is still the one it connected to.
    static bool SourceHoldsName(const Link& link);

    std::string reportedFolderProblem_;
    LinkFolderWatch folderWatch_;
    // For each box: the watch's count of changes when it last tried to link.
    std::map<const TextBox*, std::uint64_t> triedAt_;
};

} // namespace platform::dde
