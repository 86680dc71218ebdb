#pragma once
// Parts of a parameterised test's name built from its row: GoogleTest takes letters, digits and
// underscores only, and the name must stay the same from build to build.
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// The text with every byte other than an ASCII letter or digit as an underscore.
inline std::string Identifier(const std::string& text) {
    std::string name;
    for (const char c : text) {
        name +=
            std::isalnum(static_cast<unsigned char>(c)) != 0 && static_cast<unsigned char>(c) < 0x80
                ? c
                : '_';
    }
    return name;
}

// A list of numbers: "5_0_3", "minus1" for a negative one, "none" when empty and the count
// ("40numbers") when it is longer than six.
inline std::string NumbersName(const std::vector<std::int32_t>& numbers) {
    if (numbers.empty()) {
        return "none";
    }
    if (numbers.size() > 6) {
        return std::to_string(numbers.size()) + "numbers";
    }
    std::string name;
    for (const std::int32_t n : numbers) {
        name +=
            (name.empty() ? "" : "_") +
            (n < 0 ? "minus" + std::to_string(-static_cast<std::int64_t>(n)) : std::to_string(n));
    }
    return name;
}

} // namespace testsupport
