#pragma once
// The frames of a tag about to be written, in order: frames built from values, frames kept
// from the file's old tag (their header bytes as stored, their data copied from the file),
// and pictures whose bytes come from picture files.
#include "platform/fs/FileSystem.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tags {

class FileRewrite;
class SongFile;

struct PlannedFrame {
    std::string bytes;           // header and data, or a kept frame's header, or a picture's
                                 // header and data up to its picture bytes
    std::int64_t keptOffset = 0; // a kept frame: where its data lie in the old file
    std::int64_t keptLength = 0;
    std::string picturePath; // a picture: the file whose bytes follow
    std::int64_t pictureLength = 0;

    std::uint64_t Size() const {
        return bytes.size() + static_cast<std::uint64_t>(keptLength + pictureLength);
    }
};

struct ID3V230TagPlan {
    std::vector<PlannedFrame> frames;

    bool Empty() const { return frames.empty(); }
    // The size the tag header states: the bytes of all frames.
    std::uint64_t TagSize() const;
};

// A built frame: id, plain size, flags 00 00, data. Throws when the size does not fit a tag.
PlannedFrame BuiltFrame(std::string_view id, const std::string& data);

// Appends the tag (header and frames) to the rewrite; kept frames are copied from oldFile.
// Throws when the tag is too large for its header's size field.
void WriteTag(const ID3V230TagPlan& plan, FileRewrite& rewrite, platform::fs::File& oldFile);
// The same from the open song file: kept frames within its first bytes, already read, are
// taken from memory.
void WriteTag(const ID3V230TagPlan& plan, FileRewrite& rewrite, SongFile& oldFile);

} // namespace tags
