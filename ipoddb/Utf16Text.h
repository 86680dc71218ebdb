#pragma once
// The texts of the database: UTF-16 little-endian bytes, two a character (an odd last byte
// is dropped), turned into the program's UTF-8. A surrogate without its partner becomes
// U+FFFD.
#include <cstddef>
#include <string>
#include <string_view>

namespace ipoddb {

std::string Utf16LeToUtf8(std::string_view bytes);

// The most bytes that the UTF-8 form of utf16Bytes bytes of UTF-16 can take: a unit gives
// at most 3 bytes, a pair of units at most 4.
constexpr std::size_t Utf8Room(std::size_t utf16Bytes) {
    return utf16Bytes / 2 * 3;
}

// Writes the UTF-8 form into out, which has Utf8Room(bytes.size()) bytes of room, and gives
// its length. Every character `from` (ASCII) becomes `to` on the way.
std::size_t Utf16LeToUtf8(std::string_view bytes, char* out, char from = '\0', char to = '\0');

} // namespace ipoddb
