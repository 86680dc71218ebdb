/*
 * Converts between SYLT frame data and "[mm:ss]text" lines. ParseSyncLyrics walks the data byte by
 * byte, gathering text until a time stamp and then emitting that time followed by the gathered
 * text. In the other direction, SyncLyricsEntries splits lines at CR LF and ParseSyncTime turns
 * each bracketed time into milliseconds; GetSyncLyricsSize totals the bytes those entries take.
 * Every read of frame data goes through At, which raises platform::Failure instead of reading past
 * the end.
 */
#include "tags/ID3V230SyncLyrics.h"

#include "platform/Failure.h"
#include "platform/text/CodePage.h"

#include <cctype>

namespace tags {
namespace {

std::uint8_t At(std::string_view data, std::size_t i) {
    if (i >= data.size()) {
        platform::Fail(platform::FailureKind::SubscriptOutOfRange);
    }
    return static_cast<std::uint8_t>(data[i]);
}

// The plain big-endian rule of the reader: 0 when the value does not fit 31 bits.
std::uint32_t TimeAt(std::string_view data, std::size_t i) {
    // All four bytes are fetched before the check, so a cut-off time stamp fails even when its
    // first byte would give 0.
    const std::uint32_t b0 = At(data, i);
    const std::uint32_t b1 = At(data, i + 1);
    const std::uint32_t b2 = At(data, i + 2);
    const std::uint32_t b3 = At(data, i + 3);
    // Example: 80 00 00 00 reads as 0 ms.
    if (b0 >= 0x80) {
        return 0;
    }
    return (b0 << 24) | (b1 << 16) | (b2 << 8) | b3;
}

std::string TwoDigits(std::uint32_t v) {
    std::string s = std::to_string(v);
    // Minutes are not capped at two digits: 6000000 ms is 100 minutes and gives "100:00".
    return s.size() < 2 ? "0" + s : s;
}

// Digits with blanks around them; empty otherwise.
std::optional<std::int64_t> Whole(std::string_view s) {
    while (!s.empty() && s.front() == ' ') {
        s.remove_prefix(1);
    }
    while (!s.empty() && s.back() == ' ') {
        s.remove_suffix(1);
    }
    // At most 12 digits keeps v below 10^12, far inside int64.
    if (s.empty() || s.size() > 12) {
        return std::nullopt;
    }
    std::int64_t v = 0;
    for (const char c : s) {
        if (std::isdigit(static_cast<unsigned char>(c)) == 0) {
            return std::nullopt;
        }
        v = v * 10 + (c - '0');
    }
    return v;
}

} // namespace

std::string FormatSyncTime(std::uint32_t milliseconds) {
    const std::uint32_t seconds = milliseconds / 1000;
    return TwoDigits(seconds / 60) + ":" + TwoDigits(seconds % 60);
}

std::string ParseSyncLyrics(std::string_view data) {
    // Byte 0 is the text encoding; the value 1 selects the double-NUL handling below.
    const std::uint8_t encoding = At(data, 0);
    // The content descriptor runs from byte 6 to the first NUL; the entries follow it.
    std::size_t i = 6;
    // If no NUL follows, At raises a failure at the data's end.
    while (At(data, i) != 0) {
        ++i;
    }
    ++i;
    // At has already read byte 6, so the data hold at least seven bytes and last cannot wrap.
    const std::size_t last = data.size() - 1;
    std::string rendering;
    std::string pending;
    // In the data the text comes before its time; emit writes the time first and the gathered text
    // after it.
    auto emit = [&](std::uint32_t ms) {
        rendering += "[" + FormatSyncTime(ms) + "]" + platform::text::FromAnsi(pending);
        pending.clear();
    };
    while (i < last) {
        const std::uint8_t b = At(data, i);
        if (encoding == 1) {
            // With encoding 1, 00 00 ends the text and four time bytes follow, hence the step of
            // 6.
            if (b == 0 && At(data, i + 1) == 0) {
                emit(TimeAt(data, i + 2));
                i += 6;
            } else {
                // A 0A inside the text becomes CR LF within the entry.
                pending += b == 0x0A ? std::string("\r\n") : std::string(1, static_cast<char>(b));
                i += 1;
            }
        } else if (b == 0) {
            // Otherwise a single NUL ends the text before four time bytes, hence the step of 5:
            // 'H' 'i' 00 00 00 EA 60 gives "[01:00]Hi".
            emit(TimeAt(data, i + 1));
            i += 5;
        } else {
            if (b == 0x0A) {
                // In this branch a 0A goes straight into the rendering, ahead of the time stamp of
                // the text gathered so far.
                rendering += "\r\n";
            } else {
                pending += static_cast<char>(b);
            }
            i += 1;
        }
    }
    return rendering;
}

std::int64_t ParseSyncTime(std::string_view timeText) {
    const auto colon = timeText.find(':');
    if (colon == std::string_view::npos) {
        return 0;
    }
    auto rest = timeText.substr(colon + 1);
    // Only the first two parts count: "01:02:03" reads as 1 minute 2 seconds.
    rest = rest.substr(0, rest.find(':'));
    const auto minutes = Whole(timeText.substr(0, colon));
    const auto seconds = Whole(rest);
    if (!minutes || !seconds) {
        return 0;
    }
    // "01:30" gives (1*60+30)*1000 = 90000; seconds are not limited to 59, so "0:75" gives 75000.
    return (*minutes * 60 + *seconds) * 1000;
}

std::optional<std::vector<SyncLyricsEntry>> SyncLyricsEntries(std::string_view lines) {
    std::vector<SyncLyricsEntry> entries;
    std::size_t start = 0;
    for (;;) {
        const auto end = lines.find("\r\n", start);
        const auto line = lines.substr(start, end == std::string_view::npos ? end : end - start);
        const auto bracket = line.find(']');
        // A single line starting with "]" makes the whole result empty.
        if (bracket == 0) {
            return std::nullopt;
        }
        // Lines without "]" (blank or plain lines) give no entry; the first character is dropped
        // as the opening bracket whatever it is.
        if (bracket != std::string_view::npos) {
            entries.push_back({std::string(line.substr(bracket + 1)),
                               ParseSyncTime(line.substr(1, bracket - 1))});
        }
        if (end == std::string_view::npos) {
            break;
        }
        // Skips the CR LF; a trailing CR LF leaves a final empty line that adds nothing.
        start = end + 2;
    }
    return entries;
}

std::uint64_t GetSyncLyricsSize(std::string_view lines) {
    const auto entries = SyncLyricsEntries(lines);
    if (!entries) {
        return 0;
    }
    std::uint64_t size = 6;
    for (const auto& e : *entries) {
        // Each entry's 6 are the NUL, four time bytes and the 0A that SyltEntry writes. Example:
        // "[00:01]Hi" totals 6 + 8 = 14.
        size += e.text.size() + 6;
    }
    return size;
}

} // namespace tags
