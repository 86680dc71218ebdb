#include "tags/ID3V230FrameTable.h"

namespace tags {

const FrameKind* FindFrameKind(std::string_view id) {
    for (const auto& kind : kFrameTable) {
        if (kind.id == id) {
            return &kind;
        }
    }
    return nullptr;
}

const FrameKind& KindOf(TagField field) {
    for (const auto& kind : kFrameTable) {
        if (kind.field == field) {
            return kind;
        }
    }
    return kFrameTable.front(); // every field has a row
}

bool IsPlainTextField(TagField field) {
    switch (field) {
    case TagField::Comment:
    case TagField::URL:
    case TagField::Lyrics:
    case TagField::SyncLyrics:
    case TagField::Picture:
        return false;
    default:
        return true;
    }
}

} // namespace tags
