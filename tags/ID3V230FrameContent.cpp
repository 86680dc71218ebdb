/*
 * Builds the data part of each frame the writer emits. The text frames and COMM choose an encoding
 * with EncodingFor and store their texts through EncodeFrameText, while WXXX, SYLT and APIC begin
 * with fixed leading bytes and take their texts as given, the URL converted to the ANSI code page.
 */
#include "tags/ID3V230FrameContent.h"

#include "platform/text/CodePage.h"
#include "tags/ID3V230TagLayout.h"
#include "tags/ID3V230TextEncoding.h"

#include <algorithm>

namespace tags {

std::string TextFrameData(std::string_view text) {
    const auto encoding = EncodingFor(text);
    return static_cast<char>(encoding) + EncodeFrameText(encoding, text);
}

std::string CommFrameData(std::string_view language, std::string_view description,
                          std::string_view text) {
    // The frame has a single encoding byte, so description and text share the one with the greater
    // value of the two that EncodingFor picks.
    const auto encoding = std::max(EncodingFor(description), EncodingFor(text));
    std::string data(1, static_cast<char>(encoding));
    // The language is cut to three bytes and padded with spaces: "en" becomes "en " and an empty
    // language becomes three spaces, so the description always starts at byte 4.
    data += language.substr(0, 3);
    data.resize(4, ' ');
    data += EncodeFrameText(encoding, description);
    // The terminator NulOf gives for the chosen encoding separates description from text; the text
    // runs to the frame's end without one.
    data += NulOf(encoding);
    data += EncodeFrameText(encoding, text);
    return data;
}

std::string UsltFrameData(std::string_view lyrics) {
    return CommFrameData("eng", "", lyrics);
}

std::string WxxxFrameData(std::string_view url) {
    return std::string(2, '\0') + platform::text::ToAnsi(url);
}

std::string SyltEntry(std::string_view text, std::uint32_t milliseconds) {
    const auto time = ID3V230TagLayout::EncodePlain(milliseconds);
    std::string s(text);
    s += '\0';
    s.append(time.begin(), time.end());
    s += '\x0A';
    return s;
}

std::string SyltFrameData(std::string_view entries) {
    return std::string("\0eng\x02\x01\0", 7) + std::string(entries);
}

std::string ApicDataHead(std::string_view mimeSubtype, std::uint8_t pictureType,
                         std::string_view description) {
    std::string data(1, '\0');
    data += "image/";
    data += mimeSubtype;
    data += '\0';
    data += static_cast<char>(pictureType);
    data += description;
    data += '\0';
    return data;
}

} // namespace tags
