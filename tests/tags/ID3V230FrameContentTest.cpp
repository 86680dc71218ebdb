// The data of the frames the writer builds, byte for byte, and the encoding each text gets.
#include "ID3V230Fixtures.h"

#include "tags/ID3V230FrameContent.h"

#include <gtest/gtest.h>

using namespace id3fixtures;

namespace {

std::string Utf16(std::string_view littleEndianBytes) {
    return "\xFF\xFE" + std::string(littleEndianBytes);
}

TEST(ID3V230FrameContent, texts_singleByteForIso88591OtherwiseUtf16WithByteOrderMark) {
    struct Case {
        const char* name;
        const char* text;
        std::string data;
    };
    const std::vector<Case> cases = {
        {"ASCII", "Song", Text("Song")},
        {"Latin-1 letter as its byte", "Caf\xC3\xA9", Text("Caf\xE9")},
        {"CR LF stays single-byte", "a\r\nb", Text("a\r\nb")},
        {"typographic quotes", "\xE2\x80\x9CHi\xE2\x80\x9D",
         "\x01" + Utf16(std::string("\x1C\x20H\0i\0\x1D\x20", 8))},
        {"euro sign", "5\xE2\x82\xAC", "\x01" + Utf16(std::string("5\0\xAC\x20", 4))},
        {"en dash",
         "a\xE2\x80\x93"
         "b",
         "\x01" + Utf16(std::string("a\0\x13\x20"
                                    "b\0",
                                    6))},
        {"Cyrillic", "\xD0\x96", "\x01" + Utf16(std::string("\x16\x04", 2))},
        {"empty", "", Text("")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tags::TextFrameData(c.text), c.data) << c.name;
    }
}

TEST(ID3V230FrameContent, commAndUslt_languageDescriptionNulText) {
    // encoding 0, "deu", empty description, NUL, text: size n + 5.
    EXPECT_EQ(tags::CommFrameData("deu", "", "Nice"), Text(std::string("deu\0Nice", 8)));
    // A description is kept before the NUL.
    EXPECT_EQ(tags::CommFrameData("eng", "Note", "Nice"), Text(std::string("engNote\0Nice", 12)));
    // One text outside ISO-8859-1 puts description and text in UTF-16, each with its mark.
    EXPECT_EQ(tags::CommFrameData("eng", "d", "\xE2\x82\xAC"),
              "\x01"
              "eng" +
                  Utf16(std::string("d\0", 2)) + std::string(2, '\0') +
                  Utf16(std::string("\xAC\x20", 2)));
    EXPECT_EQ(tags::UsltFrameData("La"), Text(std::string("eng\0La", 6)));
    EXPECT_EQ(tags::UsltFrameData("\xE2\x80\x9C"), "\x01"
                                                   "eng" +
                                                       Utf16("") + std::string(2, '\0') +
                                                       Utf16(std::string("\x1C\x20", 2)));
}

TEST(ID3V230FrameContent, wxxxSyltApic_asTheLayoutGivesThem) {
    // WXXX: encoding, empty description, URL; size n + 2.
    EXPECT_EQ(tags::WxxxFrameData("http://x"), std::string("\0\0http://x", 10));
    // A SYLT entry with the text Hi at 1 minute 30 seconds.
    const auto entry = tags::SyltEntry("Hi", 90'000);
    EXPECT_EQ(entry, std::string("Hi\0\0\x01\x5F\x90\x0A", 8));
    // SYLT: encoding, eng, ms stamps, lyrics, empty descriptor, entries; size 7 + entries.
    EXPECT_EQ(tags::SyltFrameData(entry), std::string("\0eng\x02\x01\0", 7) + entry);
    // APIC up to the picture: encoding, image/jpg, NUL, type, description, NUL.
    EXPECT_EQ(tags::ApicDataHead("jpg", 3, "Cover"), ApicData("image/jpg", "Cover", ""));
    EXPECT_EQ(tags::ApicDataHead("", 0, ""), ApicData("image/", "", "", 0));
}

} // namespace
