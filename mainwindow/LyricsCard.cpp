/*
 * Builds a contact card from lyrics in four steps. ConvertLyricsForContacts flattens the text to
 * one line, and SplitIntoCardParts cuts that line into CardPartCount pieces of at most
 * CardPartLength characters. LyricsCardBytes puts each piece on its own ORG line between a fixed
 * header and the disclaimer. WriteLyricsCard hands those bytes to ReplaceProgramFile at the
 * Contacts path that LyricsFilePath gives.
 */
#include "mainwindow/LyricsCard.h"

#include "mainwindow/IPodFolders.h"
#include "mainwindow/LyricText.h"
#include "mainwindow/OneLineField.h"
#include "platform/fs/FileReplacement.h"
#include "platform/text/CodePage.h"
#include "platform/text/Strings.h"

#include <string_view>

namespace mainwindow {
namespace {

constexpr const char* kLineEnd = "\r\n";

} // namespace

std::string ConvertLyricsForContacts(const std::string& text) {
    using platform::text::FromAnsi;
    using platform::text::Replace;
    // The order matters: cleaning first makes every line end CR LF, so each CR becomes the text
    // "\n" and only the LF halves remain, which a later step drops. For example, "a\nb" becomes
    // "a\r\nb", then "a\\n\nb", then "a\\nb".
    std::string s = Replace(CleanLyricText(text), "\r", "\\n");
    s = UnescapeAmpersands(s);
    // After the CR replacement no CR is left, so removing the LFs leaves no line end at all.
    s = Replace(s, "\n", "");
    s = Replace(s, FromAnsi("\xC2"), "");
    s = Replace(s, FromAnsi("\x92"), "'");
    return s;
}

CardParts SplitIntoCardParts(const std::string& text) {
    CardParts parts;
    std::string_view rest = text;
    for (auto& part : parts) {
        // CharLeft counts characters, not bytes, and part.size() is the byte length of what it
        // took, so rest advances past exactly those characters. Once rest is empty, every later
        // part is empty.
        part = platform::text::CharLeft(rest, CardPartLength);
        rest.remove_prefix(part.size());
    }
    return parts;
}

std::string LyricsCardBytes(const std::string& artist, const std::string& title,
                            const CardParts& parts) {
    using platform::text::Replace;
    std::string card;
    card += std::string("BEGIN:VCARD") + kLineEnd;
    card += std::string("VERSION:1.2") + kLineEnd;
    // Every field stays on its line, so a card always has its 17 lines.
    card += "FN:" + OneLineField(artist) + " - " + OneLineField(title) + kLineEnd;
    // Twelve ORG lines, one per part, then an empty ORG and the disclaimer ORG make the 17 lines:
    // BEGIN, VERSION, FN, 12 parts, 2 more.
    for (const auto& part : parts) {
        // Blanks in place of CR and LF keep a part from breaking its ORG line and shifting the
        // line count.
        card += "ORG:" + Replace(Replace(part, "\r", " "), "\n", " ") + kLineEnd;
    }
    card += std::string("ORG:") + kLineEnd;
    card += std::string("ORG:") + LyricsDisclaimer + kLineEnd;
    // The whole card is converted to the code page in one go, after all parts are joined.
    return platform::text::ToAnsi(card);
}

void WriteLyricsCard(const std::string& artist, const std::string& title, const CardParts& parts) {
    const std::string path =
        LyricsFilePath(settings::DeliveryTarget::Contacts, artist, title, ".vcf");
    platform::fs::ReplaceProgramFile(path, LyricsCardBytes(artist, title, parts));
}

} // namespace mainwindow
