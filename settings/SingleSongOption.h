#pragma once
// Whether single-song deliveries follow the delivery target, as the settings window keeps it
// ("Yes" or "No"). The texts stand only here; the program's logic decides on the enum.
#include <string_view>

namespace settings {

enum class SingleSongOption { Yes, No, None };

inline constexpr std::string_view kSingleSongYesText = "Yes";
inline constexpr std::string_view kSingleSongNoText = "No";

// The option a stored text names, compared exactly; None for any other text.
inline SingleSongOption ParseSingleSongOption(std::string_view text) {
    if (text == kSingleSongYesText) {
        return SingleSongOption::Yes;
    }
    if (text == kSingleSongNoText) {
        return SingleSongOption::No;
    }
    return SingleSongOption::None;
}

// The stored text of an option; empty for None.
inline std::string_view SingleSongOptionText(SingleSongOption option) {
    switch (option) {
    case SingleSongOption::Yes:
        return kSingleSongYesText;
    case SingleSongOption::No:
        return kSingleSongNoText;
    case SingleSongOption::None:
        break;
    }
    return {};
}

} // namespace settings
