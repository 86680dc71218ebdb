#pragma once
// Artists and titles as a hostile lyrics service may send them, with the one-line text that a
// note or card header must show for each: every control character and line separator a blank.
#include <string>
#include <vector>

namespace mainwindowtest {

struct HostileField {
    const char* name;
    std::string raw;
    std::string oneLine; // as UTF-8; all of it lies in Windows-1252 but for the ASCII
};

inline const std::vector<HostileField>& HostileFields() {
    static const std::vector<HostileField> fields = {
        {"lone CR and LF", "Band\rTEL:111\nEMAIL:a@b", "Band TEL:111 EMAIL:a@b"},
        {"CR LF pair", "Song\r\nEND:VCARD", "Song  END:VCARD"},
        {"tab, NUL, escape and DEL",
         std::string("A\tB\0C\x1B"
                     "D\x7F",
                     8),
         "A B C D "},
        {"next line U+0085",
         "A\xC2\x85"
         "B",
         "A B"},
        {"line and paragraph separators",
         "A\xE2\x80\xA8"
         "B\xE2\x80\xA9"
         "C",
         "A B C"},
        {"only line ends", "\r\n\r\n", "    "},
        {"plain text kept", "Caf\xC3\xA9 \xE2\x80\x99n Bar", "Caf\xC3\xA9 \xE2\x80\x99n Bar"},
    };
    return fields;
}

} // namespace mainwindowtest
