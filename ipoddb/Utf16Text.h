#pragma once
// The texts of the database: UTF-16 little-endian bytes, two a character (an odd last byte
// is dropped), turned into the program's UTF-8. A surrogate without its partner becomes
// U+FFFD.
#include <string>
#include <string_view>

namespace ipoddb {

std::string Utf16LeToUtf8(std::string_view bytes);

} // namespace ipoddb
