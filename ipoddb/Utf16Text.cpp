#include "ipoddb/Utf16Text.h"

#include <cstdint>
#include <cstring>

namespace ipoddb {
namespace {

// Writes the UTF-8 form of the units into out (room for 3 bytes per unit) and gives the
// number of bytes written.
std::size_t Convert(std::string_view bytes, char* out) {
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size() / 2;
    const auto unit = [in](std::size_t i) -> std::uint32_t {
        return static_cast<std::uint32_t>(in[2 * i]) | static_cast<std::uint32_t>(in[2 * i + 1])
                                                           << 8;
    };
    char* p = out;
    std::size_t i = 0;
    for (; i < n; ++i) {
        std::uint32_t u = unit(i);
        if (u < 0x80) {
            *p++ = static_cast<char>(u);
            continue;
        }
        if (u >= 0xD800 && u <= 0xDFFF) {
            if (u <= 0xDBFF && i + 1 < n && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF) {
                u = 0x10000 + ((u - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
                ++i;
            } else {
                u = 0xFFFD;
            }
        }
        if (u < 0x800) {
            *p++ = static_cast<char>(0xC0 | (u >> 6));
            *p++ = static_cast<char>(0x80 | (u & 0x3F));
        } else if (u < 0x10000) {
            *p++ = static_cast<char>(0xE0 | (u >> 12));
            *p++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            *p++ = static_cast<char>(0x80 | (u & 0x3F));
        } else {
            *p++ = static_cast<char>(0xF0 | (u >> 18));
            *p++ = static_cast<char>(0x80 | ((u >> 12) & 0x3F));
            *p++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            *p++ = static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return static_cast<std::size_t>(p - out);
}

// Copies the text into out (room for one byte a unit) while it is all ASCII; false at the
// first unit that is not.
bool CopyAscii(std::string_view bytes, char* out) {
    const std::size_t n = bytes.size() / 2;
    const char* in = bytes.data();
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) { // four units at a time
        std::uint64_t four = 0;
        std::memcpy(&four, in + 2 * i, 8);
        if ((four & 0xFF80FF80FF80FF80u) != 0) {
            return false;
        }
        const auto packed =
            static_cast<std::uint32_t>((four & 0xFF) | ((four >> 8) & 0xFF00) |
                                       ((four >> 16) & 0xFF0000) | ((four >> 24) & 0xFF000000));
        const unsigned char b[4] = {
            static_cast<unsigned char>(packed), static_cast<unsigned char>(packed >> 8),
            static_cast<unsigned char>(packed >> 16), static_cast<unsigned char>(packed >> 24)};
        std::memcpy(out + i, b, 4);
    }
    for (; i < n; ++i) {
        if ((static_cast<unsigned char>(in[2 * i]) & 0x80) != 0 || in[2 * i + 1] != 0) {
            return false;
        }
        out[i] = in[2 * i];
    }
    return true;
}

} // namespace

std::string Utf16LeToUtf8(std::string_view bytes) {
    std::string out(bytes.size() / 2, '\0');
    if (CopyAscii(bytes, out.data())) { // the common case: one byte a character
        return out;
    }
    // A unit gives at most 3 bytes; a pair of units at most 4.
    out.resize(bytes.size() / 2 * 3);
    out.resize(Convert(bytes, out.data()));
    return out;
}

} // namespace ipoddb
