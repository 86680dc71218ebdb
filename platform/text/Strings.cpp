/*
 * Text helpers shared across the program: trimming blanks, replacing substrings, lowering ASCII
 * letter case, splitting at a separator and checked access to a split piece. Each one builds a new
 * string and leaves its input untouched.
 */
#include "platform/text/Strings.h"

#include "platform/Failure.h"

#include <cctype>

namespace platform::text {

std::string LTrim(std::string_view s) {
    // Only ' ' counts as a blank, so tabs and line breaks stay. A text of blanks alone has no
    // position, so "   " gives "".
    const auto p = s.find_first_not_of(' ');
    return p == std::string_view::npos ? std::string() : std::string(s.substr(p));
}

std::string RTrim(std::string_view s) {
    const auto p = s.find_last_not_of(' ');
    return p == std::string_view::npos ? std::string() : std::string(s.substr(0, p + 1));
}

std::string Trim(std::string_view s) {
    // LTrim runs first and RTrim runs on its result, so "  a b " gives "a b".
    return RTrim(LTrim(s));
}

std::string Replace(std::string_view s, std::string_view what, std::string_view with) {
    std::string out;
    if (what.empty()) {
        return std::string(s);
    }
    std::size_t pos = 0;
    while (true) {
        const auto hit = s.find(what, pos);
        if (hit == std::string_view::npos) {
            out.append(s.substr(pos));
            return out;
        }
        out.append(s.substr(pos, hit - pos));
        out.append(with);
        // The search goes on after the match in s, so inserted text is never searched again:
        // Replace("aa", "a", "aa") gives "aaaa".
        pos = hit + what.size();
    }
}

std::string ToLowerAscii(std::string_view s) {
    std::string out(s);
    for (auto& c : out) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    // When the lengths differ, the texts are unequal before either copy is lowered.
    return a.size() == b.size() && ToLowerAscii(a) == ToLowerAscii(b);
}

std::vector<std::string> Split(std::string_view text, std::string_view separator) {
    std::vector<std::string> pieces;
    std::size_t from = 0;
    while (true) {
        const auto at = text.find(separator, from);
        if (at == std::string_view::npos) {
            // The rest after the last separator is always a piece, even when empty: Split("a,b,",
            // ",") gives "a", "b", "".
            pieces.emplace_back(text.substr(from));
            return pieces;
        }
        pieces.emplace_back(text.substr(from, at - from));
        from = at + separator.size();
    }
}

const std::string& PieceAt(const std::vector<std::string>& pieces, std::size_t i) {
    if (i >= pieces.size()) {
        // An index past the end fails instead of reading outside the vector.
        Fail(FailureKind::SubscriptOutOfRange);
    }
    return pieces[i];
}

} // namespace platform::text
