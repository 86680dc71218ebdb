#pragma once
// The "system's ANSI code page": texts are UTF-8 inside the program and are turned into
// 8-bit bytes (or back) only at the file, tag and network boundaries.
#include <cstddef>
#include <string>
#include <string_view>

namespace platform::text {

// Code page name as iconv knows it ("WINDOWS-1252" unless the setting AnsiCodePage says otherwise).
void SetAnsiCodePage(const std::string& name);
const std::string& AnsiCodePage();

// UTF-8 -> code page bytes. Characters the code page lacks become '?'.
std::string ToAnsi(std::string_view utf8);
// Code page bytes -> UTF-8, one byte one character. Bytes the code page leaves undefined
// are kept as the Unicode code point of the same number, so nothing is lost.
std::string FromAnsi(std::string_view bytes);
// UTF-16 little-endian bytes -> UTF-8 (an odd last byte is dropped; bad surrogates become U+FFFD).
std::string FromUtf16Le(std::string_view bytes);
// UTF-8 -> UTF-16 little-endian bytes.
std::string ToUtf16Le(std::string_view utf8);

// Character counting on UTF-8 text (a malformed byte counts as one character).
std::size_t CharCount(std::string_view utf8);
std::string CharLeft(std::string_view utf8, std::size_t count);
std::string CharRight(std::string_view utf8, std::size_t count);
// Characters from the zero-based character index start, at most count of them.
std::string CharMid(std::string_view utf8, std::size_t start,
                    std::size_t count = std::string_view::npos);

} // namespace platform::text
