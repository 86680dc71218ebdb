#pragma once
// Where delivered lyrics go, as the settings window's "Save Lyrics To" choice keeps it. The
// texts stand only here; the program's logic decides on the enum.
#include <string_view>

namespace settings {

enum class DeliveryTarget { Notes, Contacts, MP3, None };

inline constexpr std::string_view kNotesTargetText = "Notes";
inline constexpr std::string_view kContactsTargetText = "Contacts";
inline constexpr std::string_view kMP3TargetText = "MP3";

// The target a stored text names, compared exactly (letter case counts); None for any
// other text.
inline DeliveryTarget ParseDeliveryTarget(std::string_view text) {
    if (text == kNotesTargetText) {
        return DeliveryTarget::Notes;
    }
    if (text == kContactsTargetText) {
        return DeliveryTarget::Contacts;
    }
    if (text == kMP3TargetText) {
        return DeliveryTarget::MP3;
    }
    return DeliveryTarget::None;
}

// The stored text of a target; empty for None.
inline std::string_view DeliveryTargetText(DeliveryTarget target) {
    switch (target) {
    case DeliveryTarget::Notes:
        return kNotesTargetText;
    case DeliveryTarget::Contacts:
        return kContactsTargetText;
    case DeliveryTarget::MP3:
        return kMP3TargetText;
    case DeliveryTarget::None:
        break;
    }
    return {};
}

} // namespace settings
