#include "tags/MP3TagRewrite.h"

#include "platform/Failure.h"
#include "platform/fs/DriveWalk.h"
#include "tags/FileRewrite.h"
#include "tags/ID3V230TagLayout.h"
#include "tags/clsID3V111TagRecord.h"

#include <algorithm>
#include <exception>

namespace tags {
namespace {

constexpr auto kBlockLength = static_cast<std::int64_t>(id3v111::kBlockLength);

} // namespace

RewriteResult RewriteMP3Tags(SongFile& song, const TagPlanner& planTag,
                             const std::optional<std::string>& v1Block) {
    std::string failure;
    try {
        const auto length = song.Length();
        const auto extent = ID3V230TagLayout::TagExtent(song.Head());
        if (!extent || *extent > length) {
            song.Close();
            return {RewriteOutcome::Failed, "", ""};
        }
        // The audio: after the old ID3v2 tag when a new one replaces it, up to the old
        // ID3v1.1 block when a new one replaces it.
        const std::int64_t audioStart = planTag ? *extent : 0;
        std::int64_t audioEnd = length;
        if (v1Block && length - kBlockLength >= audioStart && id3v111::IsBlock(song.Tail())) {
            audioEnd = length - kBlockLength;
        }
        std::optional<ID3V230TagPlan> plan;
        if (planTag) {
            plan = planTag(song.File());
        }
        FileRewrite rewrite(platform::fs::DuplicatePlace(song.Place()));
        if (plan && !plan->Empty()) {
            WriteTag(*plan, rewrite, song);
        }
        rewrite.CopyRange(song.File(), audioStart, audioEnd - audioStart);
        if (v1Block) {
            rewrite.Write(*v1Block);
        }
        song.Close();
        rewrite.Commit(song.Identity());
        return {RewriteOutcome::Written, "", ""};
    } catch (const platform::fs::FileChangedFailure& f) {
        return {RewriteOutcome::FileChanged, "", f.Kept()};
    } catch (const platform::Failure& f) {
        failure = f.Description(); // a link or a FIFO put at its name meanwhile says so too
    } catch (const std::exception&) {
    }
    try {
        song.Close();
    } catch (const std::exception&) {
    }
    // Whatever failed, a file that is not the one read any more has changed meanwhile.
    if (!platform::fs::NamesVersion(song.Place(), song.Identity())) {
        return {RewriteOutcome::FileChanged, "", ""};
    }
    return {RewriteOutcome::Failed, failure, ""};
}

} // namespace tags
