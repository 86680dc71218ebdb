/*
 * Looks up rows of kFrameTable by id or by field with a linear scan; the first matching row wins.
 */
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
    // Reached only if a field has no row; it then gets the first row instead of failing.
    return kFrameTable.front(); // every field has a row
}

} // namespace tags
