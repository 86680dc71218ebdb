/*
 * Converts between UTF-8 and a single-byte code page through two lookup tables that iconv fills
 * once for each code page name, starting with WINDOWS-1252 on first use. SetAnsiCodePage rebuilds
 * the shared tables under a mutex when the name changes, and ToAnsi, FromAnsi and AnsiCodePage
 * read them. The UTF-16 conversions and the character counting and slicing functions do not use
 * the tables; they step through UTF-8 with DecodeUtf8 and write it with AppendUtf8.
 */
#include "platform/text/CodePage.h"

#include "platform/text/Utf8.h"

#include <array>
#include <cctype>
#include <iconv.h>
#include <mutex>
#include <unordered_map>

namespace platform::text {
namespace {

// A single-byte code page as two tables, built once per code page through iconv.
struct CodePageTables {
    std::string name;
    std::array<char32_t, 256> toUnicode{};
    // The reverse of toUnicode; when two bytes map to one code point, it keeps the lowest byte.
    std::unordered_map<char32_t, unsigned char> fromUnicode;
};

CodePageTables Build(const std::string& name) {
    CodePageTables t;
    t.name = name;
    // If iconv does not know the name, every byte maps to the code point of its own number.
    iconv_t cd = iconv_open("UTF-32LE", name.c_str());
    for (unsigned i = 0; i < 256; ++i) {
        char32_t cp = i; // undefined bytes keep their own number
        if (cd != reinterpret_cast<iconv_t>(-1)) {
            char in = static_cast<char>(i);
            std::array<char, 8> out{};
            char* inp = &in;
            char* outp = out.data();
            std::size_t inLeft = 1;
            std::size_t outLeft = out.size();
            // Resets the conversion state so that each byte is converted on its own.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            // Only exactly one UTF-32 unit (4 of the 8 output bytes used) counts as a result, read
            // little-endian; a byte that fails or yields more keeps its own number.
            if (iconv(cd, &inp, &inLeft, &outp, &outLeft) != static_cast<std::size_t>(-1) &&
                outLeft == 4) {
                cp = static_cast<char32_t>(static_cast<unsigned char>(out[0])) |
                     static_cast<char32_t>(static_cast<unsigned char>(out[1])) << 8 |
                     static_cast<char32_t>(static_cast<unsigned char>(out[2])) << 16 |
                     static_cast<char32_t>(static_cast<unsigned char>(out[3])) << 24;
            }
        }
        t.toUnicode[i] = cp;
    }
    if (cd != reinterpret_cast<iconv_t>(-1)) {
        iconv_close(cd);
    }
    // Walking down from 255 lets lower bytes overwrite higher ones that share a code point.
    for (unsigned i = 256; i-- > 0;) {
        t.fromUnicode[t.toUnicode[i]] = static_cast<unsigned char>(i);
    }
    return t;
}

std::mutex& Lock() {
    static std::mutex m;
    return m;
}

// Built on first use, so a table exists even when SetAnsiCodePage is never called.
CodePageTables& Current() {
    static CodePageTables tables = Build("WINDOWS-1252");
    return tables;
}

} // namespace

void SetAnsiCodePage(const std::string& name) {
    std::lock_guard guard(Lock());
    // For the same name, the tables are kept, not rebuilt.
    if (name != Current().name) {
        Current() = Build(name);
    }
}

const std::string& AnsiCodePage() {
    return Current().name;
}

std::string ToAnsi(std::string_view utf8) {
    const auto& t = Current();
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        // Each DecodeUtf8 call moves pos past one character.
        const char32_t cp = DecodeUtf8(utf8, pos);
        const auto it = t.fromUnicode.find(cp);
        out += it == t.fromUnicode.end() ? '?' : static_cast<char>(it->second);
    }
    return out;
}

std::string FromAnsi(std::string_view bytes) {
    const auto& t = Current();
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        AppendUtf8(out, t.toUnicode[static_cast<unsigned char>(c)]);
    }
    return out;
}

std::string FromUtf16Le(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() / 2);
    // Only whole 16-bit units are read, each low byte first.
    const std::size_t n = bytes.size() / 2;
    auto unit = [&](std::size_t i) {
        return static_cast<char32_t>(static_cast<unsigned char>(bytes[2 * i])) |
               static_cast<char32_t>(static_cast<unsigned char>(bytes[2 * i + 1])) << 8;
    };
    for (std::size_t i = 0; i < n; ++i) {
        char32_t u = unit(i);
        // A high surrogate followed by a low one joins into one code point: D83D DE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = U+1F600; a surrogate standing alone becomes U+FFFD.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n && unit(i + 1) >= 0xDC00 &&
            unit(i + 1) <= 0xDFFF) {
            u = 0x10000 + ((u - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            u = 0xFFFD;
        }
        AppendUtf8(out, u);
    }
    return out;
}

std::string ToUtf16Le(std::string_view utf8) {
    std::string out;
    std::size_t pos = 0;
    auto put = [&](char32_t u) {
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>((u >> 8) & 0xFF);
    };
    while (pos < utf8.size()) {
        char32_t cp = DecodeUtf8(utf8, pos);
        // Code points above 16 bits split into a surrogate pair: U+1F600 minus 0x10000 is 0xF600,
        // giving 0xD800 + 0x3D and 0xDC00 + 0x200.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            put(0xD800 + (cp >> 10));
            put(0xDC00 + (cp & 0x3FF));
        } else {
            put(cp);
        }
    }
    return out;
}

std::size_t CharCount(std::string_view utf8) {
    std::size_t n = 0;
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        DecodeUtf8(utf8, pos);
        ++n;
    }
    return n;
}

namespace {
// Byte offset of the character with the given index (or the end).
std::size_t ByteOffset(std::string_view utf8, std::size_t chars) {
    std::size_t pos = 0;
    // An index past the end stops at the text's byte length.
    while (chars > 0 && pos < utf8.size()) {
        DecodeUtf8(utf8, pos);
        --chars;
    }
    return pos;
}
} // namespace

std::string CharLeft(std::string_view utf8, std::size_t count) {
    return std::string(utf8.substr(0, ByteOffset(utf8, count)));
}

std::string CharRight(std::string_view utf8, std::size_t count) {
    const std::size_t total = CharCount(utf8);
    if (count >= total) {
        return std::string(utf8);
    }
    return std::string(utf8.substr(ByteOffset(utf8, total - count)));
}

std::string CharMid(std::string_view utf8, std::size_t start, std::size_t count) {
    // Example: for "abcdef" with start 2 and count 3, from is 2, rest is "cdef", and three
    // characters of it give "cde"; a start past the end gives an empty text.
    const std::size_t from = ByteOffset(utf8, start);
    const std::string_view rest = utf8.substr(from);
    if (count == std::string_view::npos) {
        return std::string(rest);
    }
    return std::string(rest.substr(0, ByteOffset(rest, count)));
}

} // namespace platform::text
