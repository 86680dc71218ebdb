#pragma once
// The leading fields of an APIC frame's data and the captions of picture types.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tags {

struct GraphicHeader {
    std::string mimeSubtype;       // the MIME type with every "image/" removed (bytes)
    std::string description;       // bytes
    std::size_t pictureOffset = 0; // where the picture bytes begin in the data
};

// Splits data (encoding byte, MIME type, 00, picture type, description, 00, picture) into its
// fields. False when no picture byte follows the description's NUL: then the fields are
// empty and pictureType keeps its value.
bool ParseGraphicHeader(std::string_view data, GraphicHeader& header, std::uint8_t& pictureType);

// The caption of a picture type ("Front Cover" for 3, "Other" for 0 and above 20).
std::string GetGraphicTypeName(std::uint8_t pictureType);

// A MIME subtype made fit to end a file name: characters that file names cannot hold (path
// separators among them) are removed.
std::string SafeFileExtension(std::string_view subtype);

} // namespace tags
