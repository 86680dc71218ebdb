#include "tags/MP3TagRewrite.h"

#include "tags/FileRewrite.h"
#include "tags/ID3V230TagLayout.h"
#include "tags/clsID3V111TagRecord.h"

#include <algorithm>
#include <exception>

namespace tags {
namespace {

constexpr auto kBlockLength = static_cast<std::int64_t>(id3v111::kBlockLength);

} // namespace

bool RewriteMP3Tags(const std::string& path, const TagPlanner& planTag,
                    const std::optional<std::string>& v1Block) {
    if (!platform::fs::FileExists(path)) {
        return false;
    }
    try {
        platform::fs::File source(path, platform::fs::File::Mode::Read);
        const auto length = source.Length();
        std::string first(ID3V230TagLayout::kHeaderLength, '\0');
        first.resize(source.Read(first.data(), first.size()));
        const auto extent = ID3V230TagLayout::TagExtent(first);
        if (!extent || *extent > length) {
            return false;
        }
        // The audio: after the old ID3v2 tag when a new one replaces it, up to the old
        // ID3v1.1 block when a new one replaces it.
        const std::int64_t audioStart = planTag ? *extent : 0;
        std::int64_t audioEnd = length;
        if (v1Block && length - kBlockLength >= audioStart) {
            std::string last(id3v111::kBlockLength, '\0');
            source.ReadAt(length - kBlockLength, last.data(), last.size());
            if (id3v111::IsBlock(last)) {
                audioEnd = length - kBlockLength;
            }
        }
        std::optional<ID3V230TagPlan> plan;
        if (planTag) {
            plan = planTag(source);
        }
        FileRewrite rewrite(path, ".mp3");
        if (plan && !plan->Empty()) {
            WriteTag(*plan, rewrite, source);
        }
        rewrite.CopyRange(source, audioStart, audioEnd - audioStart);
        if (v1Block) {
            rewrite.Write(*v1Block);
        }
        source.Close();
        rewrite.Commit();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace tags
