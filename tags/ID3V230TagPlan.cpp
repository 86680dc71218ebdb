/*
 * Writes a planned tag: a header holding the synchsafe total of the frame sizes, then each frame's
 * prepared bytes, each followed where set by a range kept from the old file and by a picture
 * file's contents. TagWriter buffers small pieces and flushes before each direct copy, so the
 * output keeps the plan's order. BuiltFrame makes a frame's bytes from an id and data; the two
 * WriteTag overloads differ only in whether the old file's head is in memory.
 */
#include "tags/ID3V230TagPlan.h"

#include "platform/Failure.h"
#include "tags/FileRewrite.h"
#include "tags/ID3V230TagLayout.h"
#include "tags/SongFile.h"

namespace tags {
namespace {

void CheckFits(std::uint64_t size) {
    // A larger size cannot be stored in the tag header's synchsafe field, so it fails with
    // Overflow.
    if (size > ID3V230TagLayout::kMaxSynchsafe) {
        platform::Fail(platform::FailureKind::Overflow);
    }
}

} // namespace

std::uint64_t ID3V230TagPlan::TagSize() const {
    std::uint64_t size = 0;
    for (const auto& frame : frames) {
        // The sum leaves out the tag's own ten-byte header.
        size += frame.Size();
    }
    return size;
}

PlannedFrame BuiltFrame(std::string_view id, const std::string& data) {
    // The synchsafe limit applies here as well, because the frame's bytes count toward the tag
    // size.
    CheckFits(data.size());
    PlannedFrame frame;
    frame.bytes =
        ID3V230TagLayout::FrameHeaderBytes(id, static_cast<std::uint32_t>(data.size())) + data;
    return frame;
}

namespace {

// Gathers the tag's bytes and writes them in few large writes; a kept frame's data come from
// memory where the caller has them, else they are copied from the old file.
class TagWriter {
public:
    TagWriter(FileRewrite& rewrite, platform::fs::File& oldFile, std::string_view oldHead)
        : rewrite_(rewrite), oldFile_(oldFile), oldHead_(oldHead) {}

    void Add(std::string_view bytes) {
        pending_ += bytes;
        // Flushing at 1 MiB keeps the buffer from growing with large frames.
        if (pending_.size() >= kPendingLimit) {
            Flush();
        }
    }
    void AddKept(std::int64_t offset, std::int64_t length) {
        // The range comes from memory only when it lies wholly inside oldHead_; length <= size -
        // offset avoids adding offset and length. Example: a 4096-byte head serves offset 4000
        // with length 96, but length 97 is copied from the file.
        if (offset >= 0 && length <= static_cast<std::int64_t>(oldHead_.size()) - offset) {
            Add(oldHead_.substr(static_cast<std::size_t>(offset),
                                static_cast<std::size_t>(length)));
            return;
        }
        // Flushed first so that buffered bytes land before the copied range.
        Flush();
        rewrite_.CopyRange(oldFile_, offset, length);
    }
    void AddFile(platform::fs::File& file, std::int64_t length) {
        Flush();
        rewrite_.CopyRange(file, 0, length);
    }
    void Flush() {
        if (!pending_.empty()) {
            rewrite_.Write(pending_);
            pending_.clear();
        }
    }

private:
    static constexpr std::size_t kPendingLimit = 1048576;

    FileRewrite& rewrite_;
    platform::fs::File& oldFile_;
    std::string_view oldHead_;
    std::string pending_;
};

void WriteTagThrough(const ID3V230TagPlan& plan, TagWriter& writer) {
    const auto tagSize = plan.TagSize();
    CheckFits(tagSize);
    // The header goes first, with the total computed before any frame is written.
    writer.Add(ID3V230TagLayout::TagHeaderBytes(static_cast<std::uint32_t>(tagSize)));
    for (const auto& frame : plan.frames) {
        writer.Add(frame.bytes);
        // A keptLength of 0 means the frame's bytes are already complete.
        if (frame.keptLength > 0) {
            writer.AddKept(frame.keptOffset, frame.keptLength);
        }
        if (!frame.picturePath.empty()) {
            platform::fs::File picture(frame.picturePath, platform::fs::File::Mode::Read);
            writer.AddFile(picture, frame.pictureLength);
            picture.Close();
        }
    }
    // The final flush writes whatever is left below the limit.
    writer.Flush();
}

} // namespace

void WriteTag(const ID3V230TagPlan& plan, FileRewrite& rewrite, platform::fs::File& oldFile) {
    // An empty head sends every kept range through CopyRange.
    TagWriter writer(rewrite, oldFile, {});
    WriteTagThrough(plan, writer);
}

void WriteTag(const ID3V230TagPlan& plan, FileRewrite& rewrite, SongFile& oldFile) {
    TagWriter writer(rewrite, oldFile.File(), oldFile.Head());
    WriteTagThrough(plan, writer);
}

} // namespace tags
