#include "tags/ID3V230TagPlan.h"

#include "platform/Failure.h"
#include "tags/FileRewrite.h"
#include "tags/ID3V230TagLayout.h"

namespace tags {
namespace {

void CheckFits(std::uint64_t size) {
    if (size > ID3V230TagLayout::kMaxSynchsafe) {
        platform::Fail(platform::FailureKind::Overflow);
    }
}

} // namespace

std::uint64_t ID3V230TagPlan::TagSize() const {
    std::uint64_t size = 0;
    for (const auto& frame : frames) {
        size += frame.Size();
    }
    return size;
}

PlannedFrame BuiltFrame(std::string_view id, const std::string& data) {
    CheckFits(data.size());
    PlannedFrame frame;
    frame.bytes =
        ID3V230TagLayout::FrameHeaderBytes(id, static_cast<std::uint32_t>(data.size())) + data;
    return frame;
}

void WriteTag(const ID3V230TagPlan& plan, FileRewrite& rewrite, platform::fs::File& oldFile) {
    const auto tagSize = plan.TagSize();
    CheckFits(tagSize);
    rewrite.Write(ID3V230TagLayout::TagHeaderBytes(static_cast<std::uint32_t>(tagSize)));
    for (const auto& frame : plan.frames) {
        rewrite.Write(frame.bytes);
        if (frame.keptLength > 0) {
            rewrite.CopyRange(oldFile, frame.keptOffset, frame.keptLength);
        }
        if (!frame.picturePath.empty()) {
            platform::fs::File picture(frame.picturePath, platform::fs::File::Mode::Read);
            rewrite.CopyRange(picture, 0, frame.pictureLength);
            picture.Close();
        }
    }
}

} // namespace tags
