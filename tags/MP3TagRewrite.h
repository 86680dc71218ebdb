#pragma once
// Both tags of an MP3 file rewritten in one copy: the new ID3v2.3 tag, the audio and the new
// ID3v1.1 block go into one file beside the old one, which is synced once and takes the file's
// name in one rename. The file is read and copied through the one descriptor the tags were
// read from, and the copy takes the name only while the name still names that file as it was
// when opened.
#include "platform/fs/FileSystem.h"
#include "tags/ID3V230TagPlan.h"
#include "tags/SongFile.h"

#include <functional>
#include <optional>
#include <string>

namespace tags {

// Plans the new ID3v2.3 tag from the file (open for reading); throws to give up.
using TagPlanner = std::function<ID3V230TagPlan(platform::fs::File& file)>;

enum class RewriteOutcome {
    Written,
    Failed,      // any failure: the file as it was, no copy left
    FileChanged, // the name no longer names the file as read: nothing written, no copy left
};

struct RewriteResult {
    RewriteOutcome outcome = RewriteOutcome::Failed;
    // Failed: what failed ("Disk full: ..."), or "" when nothing says; "" for the other outcomes.
    std::string failure;
    // FileChanged: where another program's newest version was kept when it could not get the
    // file's name back, or ""; "" for the other outcomes.
    std::string kept;
};

// song: the file, open since its tags were read, whose place the rewrite uses. planTag empty: the
// file's own ID3v2 tag stays; a plan without frames: the file gets no tag. v1Block empty: the
// file's end stays as it is; otherwise the block replaces the file's ID3v1.1 block, or is
// appended when it has none. An old ID3v2 tag claiming more than the file holds is a failure.
// song is closed when the call returns.
RewriteResult RewriteMP3Tags(SongFile& song, const TagPlanner& planTag,
                             const std::optional<std::string>& v1Block);

} // namespace tags
