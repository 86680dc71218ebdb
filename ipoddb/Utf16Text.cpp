#include "ipoddb/Utf16Text.h"

#include <cstdint>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ipoddb {
namespace {

std::uint32_t Unit(const unsigned char* in, std::size_t i) {
    return static_cast<std::uint32_t>(in[2 * i]) | static_cast<std::uint32_t>(in[2 * i + 1]) << 8;
}

// An ASCII character that becomes another on the way.
struct Swap {
    char from;
    char to;
    char operator()(std::uint32_t ascii) const {
        const auto c = static_cast<char>(ascii);
        return c == from ? to : c;
    }
};

// No character changes.
struct NoSwap {
    char from = '\0';
    char to = '\0';
    char operator()(std::uint32_t ascii) const { return static_cast<char>(ascii); }
};

// Copies the leading ASCII units of the n units at in into out (one byte a unit, swapped)
// and gives how many there were.
template <class Swapper>
std::size_t CopyAsciiPrefix(const unsigned char* in, std::size_t n, char* out, Swapper swap) {
    std::size_t i = 0;
#if defined(__SSE2__)
    // Eight units at a time: every unit below 0x80 has its high 9 bits clear.
    const __m128i notAscii = _mm_set1_epi16(static_cast<short>(0xFF80));
    const __m128i zero = _mm_setzero_si128();
    const __m128i from = _mm_set1_epi8(swap.from);
    const __m128i to = _mm_set1_epi8(swap.to);
    const auto copyEight = [&](std::size_t at) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 2 * at));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(units, notAscii), zero)) != 0xFFFF) {
            return false;
        }
        __m128i bytes = _mm_packus_epi16(units, units);
        if constexpr (std::is_same_v<Swapper, Swap>) {
            const __m128i hit = _mm_cmpeq_epi8(bytes, from);
            bytes = _mm_or_si128(_mm_andnot_si128(hit, bytes), _mm_and_si128(hit, to));
        }
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + at), bytes);
        return true;
    };
    for (; i + 8 <= n; i += 8) {
        if (!copyEight(i)) {
            break;
        }
    }
    // The last few units: the last eight again, when there are eight and all before them
    // are copied.
    if (i < n && i >= 8 && i + 8 > n && copyEight(n - 8)) {
        return n;
    }
#endif
    for (; i < n; ++i) {
        const std::uint32_t u = Unit(in, i);
        if (u >= 0x80) {
            break;
        }
        out[i] = swap(u);
    }
    return i;
}

// Writes the UTF-8 form of the n units at in into out (room for 3 bytes a unit) and gives
// the number of bytes written.
template <class Swapper>
std::size_t Convert(const unsigned char* in, std::size_t n, char* out, Swapper swap) {
    char* p = out;
    for (std::size_t i = 0; i < n; ++i) {
        std::uint32_t u = Unit(in, i);
        if (u < 0x80) {
            *p++ = swap(u);
            continue;
        }
        if (u >= 0xD800 && u <= 0xDFFF) {
            const std::uint32_t next = i + 1 < n ? Unit(in, i + 1) : 0;
            if (u <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF) {
                u = 0x10000 + ((u - 0xD800) << 10) + (next - 0xDC00);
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

template <class Swapper> std::size_t ToUtf8(std::string_view bytes, char* out, Swapper swap) {
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size() / 2;
    const std::size_t ascii = CopyAsciiPrefix(in, n, out, swap);
    if (ascii == n) { // the common case: one byte a character
        return n;
    }
    // The rest starts at a unit that is not ASCII, so no surrogate pair is cut.
    return ascii + Convert(in + 2 * ascii, n - ascii, out + ascii, swap);
}

} // namespace

std::size_t Utf16LeToUtf8(std::string_view bytes, char* out, char from, char to) {
    if (from == to) {
        return ToUtf8(bytes, out, NoSwap{});
    }
    return ToUtf8(bytes, out, Swap{from, to});
}

std::string Utf16LeToUtf8(std::string_view bytes) {
    std::string room(Utf8Room(bytes.size()), '\0');
    return std::string(room.data(), Utf16LeToUtf8(bytes, room.data()));
}

} // namespace ipoddb
