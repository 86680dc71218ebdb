/*
 * Reads the leading fields of APIC data, gives captions for picture type numbers, and strips a
 * MIME subtype down to characters a file name can hold. ParseGraphicHeader works only with
 * offsets: byte 0 is skipped as the encoding byte, the MIME type runs to the next NUL, one byte
 * holds the picture type, and the description runs to the following NUL.
 */
#include "tags/ID3V230Picture.h"

#include "platform/text/CodePage.h"
#include "platform/text/Strings.h"

#include <array>

namespace tags {

bool ParseGraphicHeader(std::string_view data, GraphicHeader& header, std::uint8_t& pictureType) {
    // Reset before any check, so on false the header is empty while pictureType keeps its caller's
    // value.
    header = {};
    // The search starts at 1 so that an encoding byte of 0 is not taken for the MIME type's
    // terminator.
    const auto mimeEnd = data.find('\0', 1);
    if (data.empty() || mimeEnd == std::string_view::npos || mimeEnd + 1 >= data.size()) {
        return false;
    }
    const std::size_t typeAt = mimeEnd + 1;
    // The search starts past the type byte so that a type of 0 does not end the description.
    // Example: 00 "image/png" 00 03 00 'X' gives mimeEnd 10, typeAt 11, descriptionEnd 12, an
    // empty description, pictureOffset 13 and type 3.
    const auto descriptionEnd = data.find('\0', typeAt + 1);
    // At least one picture byte has to follow the description's NUL.
    if (descriptionEnd == std::string_view::npos || descriptionEnd + 1 >= data.size()) {
        return false;
    }
    // Every "image/" is removed wherever it stands; a MIME type without it is kept whole.
    header.mimeSubtype = platform::text::Replace(data.substr(1, mimeEnd - 1), "image/", "");
    header.description = std::string(data.substr(typeAt + 1, descriptionEnd - typeAt - 1));
    header.pictureOffset = descriptionEnd + 1;
    pictureType = static_cast<std::uint8_t>(data[typeAt]);
    return true;
}

std::string GetGraphicTypeName(std::uint8_t pictureType) {
    static constexpr std::array<const char*, 21> kNames = {"Other",
                                                           "32x32 Icon",
                                                           "Other Icon",
                                                           "Front Cover",
                                                           "Back Cover",
                                                           "Leaflet Page",
                                                           "Media",
                                                           "Lead Performer",
                                                           "Artist",
                                                           "Conductor",
                                                           "Band",
                                                           "Composer",
                                                           "Lyricist",
                                                           "Recording Location",
                                                           "During Recording",
                                                           "During Performance",
                                                           "Movie Capture",
                                                           "A Bright Colored Fish???",
                                                           "Illustration",
                                                           "Band Logo",
                                                           "Publisher Logo"};
    // Types 0 to 20 index the table; anything larger reads as "Other".
    return pictureType < kNames.size() ? kNames[pictureType] : "Other";
}

std::string SafeFileExtension(std::string_view subtype) {
    std::string out;
    for (const char c : subtype) {
        const auto u = static_cast<unsigned char>(c);
        // Control bytes below 0x20 and the nine listed characters are dropped; bytes from 0x80 up
        // pass, so UTF-8 sequences stay whole. A subtype made only of dropped characters gives "".
        if (u < 0x20 || std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos) {
            continue;
        }
        out += c;
    }
    return out;
}

} // namespace tags
