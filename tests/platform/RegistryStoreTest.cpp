/*
 * Checks the registry store's text form and its in-memory rules. Stores are built either by Parse
 * on literal text or by SetValue and CreateKey calls. They are then read back through GetValue,
 * HasKey, Keys and Serialize. The tests cover the round trip through Serialize and Parse, lookups
 * that ignore case, creation of parent keys, and lines that Parse skips without losing the lines
 * around them.
 */
#include "platform/registry/RegistryStore.h"

#include <gtest/gtest.h>

using platform::registry::RegistryStore;

namespace {
// Full paths that start with the hive name; kCommand is the key whose unnamed value (name "")
// holds the command.
const std::string kClasses = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\orvane";
const std::string kCommand = kClasses + "\\shell\\open\\command";
} // namespace

TEST(RegistryStore, parse_handWrittenStore_givesKeysAndValues) {
    // The text mixes a comment line, a CR LF line end, a blank line and @ for the unnamed value;
    // the inner \" escapes turn into real quotes, so the parsed command is "/opt/orvane/quarnel"
    // %1.
    const std::string text =
        "; a comment\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\orvane]\r\n" // CR LF kept apart
        "\"URL Protocol\"=\"\"\n"
        "\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\orvane\\shell\\open\\command]\n"
        "@=\"\\\"/opt/orvane/quarnel\\\" %1\"\n";
    const auto store = RegistryStore::Parse(text);
    ASSERT_NE(store.GetValue(kClasses, "URL Protocol"), nullptr);
    EXPECT_EQ(*store.GetValue(kClasses, "URL Protocol"), "");
    ASSERT_NE(store.GetValue(kCommand, ""), nullptr);
    EXPECT_EQ(*store.GetValue(kCommand, ""), "\"/opt/orvane/quarnel\" %1");
    // The shell key never has a heading of its own, so this passes only if parsing a deep key also
    // creates each key above it.
    EXPECT_TRUE(store.HasKey("HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\orvane\\shell"));
}

TEST(RegistryStore, serializeThenParse_keepsEveryTextAsItWas) {
    RegistryStore store;
    // Holds every character the writer must escape or keep as it is: quote, backslash, CR, LF,
    // tab, control bytes, DEL, a two-byte UTF-8 letter, and the heading and assignment signs.
    const std::string odd = std::string("quote \" backslash \\ newline \n cr \r tab \t ctrl \x01 "
                                        "del \x7F e-acute \xC3\xA9 ] [ = @");
    store.SetValue(kClasses, "URL Protocol", "");
    store.SetValue(kCommand, "", odd);
    // The same text used as a value name checks that names are escaped like texts.
    store.SetValue(kCommand, odd, "value named oddly");
    // A key with no values must still come back as its own heading.
    store.CreateKey("HKEY_CURRENT_USER\\Software\\Empty Key");
    const auto back = RegistryStore::Parse(store.Serialize());
    // Keys and values are compared by index, so Parse must return them in the order Serialize
    // wrote them.
    ASSERT_EQ(back.Keys().size(), store.Keys().size());
    for (std::size_t i = 0; i < store.Keys().size(); ++i) {
        EXPECT_EQ(back.Keys()[i].path, store.Keys()[i].path);
        ASSERT_EQ(back.Keys()[i].values.size(), store.Keys()[i].values.size());
        for (std::size_t j = 0; j < store.Keys()[i].values.size(); ++j) {
            EXPECT_EQ(back.Keys()[i].values[j].name, store.Keys()[i].values[j].name);
            EXPECT_EQ(back.Keys()[i].values[j].text, store.Keys()[i].values[j].text);
        }
    }
    // One line per value, whatever the text holds.
    const auto text = store.Serialize();
    // Three values are set here; if the LF inside odd (used once as a text and once as a name)
    // were written raw, the count would be two higher.
    EXPECT_EQ(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')),
              1 + 2 * store.Keys().size() + 3); // heading, blank and key line per key, values
}

TEST(RegistryStore, namesIgnoreCase_andKeepTheCaseTheyWereMadeWith) {
    RegistryStore store;
    store.SetValue(kClasses, "URL Protocol", "old");
    EXPECT_TRUE(
        store.SetValue("hkey_local_machine\\software\\CLASSES\\Orvane", "url protocol", ""));
    EXPECT_FALSE(store.SetValue(kClasses, "URL PROTOCOL", "")); // nothing changes
    // The hive itself is not listed among the keys, though HasKey reports it as present.
    ASSERT_EQ(store.Keys().size(), 3u); // SOFTWARE, SOFTWARE\Classes, SOFTWARE\Classes\orvane
    EXPECT_EQ(store.Keys().back().path, kClasses);
    // The name keeps the spelling it was first made with, not the lower case of the later write.
    EXPECT_EQ(store.Keys().back().values.front().name, "URL Protocol");
    EXPECT_EQ(*store.GetValue(kClasses, "Url Protocol"), "");
}

TEST(RegistryStore, createKey_makesTheKeysAboveIt) {
    RegistryStore store;
    EXPECT_TRUE(store.CreateKey(kCommand));
    for (const char* p : {"HKEY_LOCAL_MACHINE", "HKEY_LOCAL_MACHINE\\SOFTWARE",
                          "HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\orvane\\shell\\open"}) {
        EXPECT_TRUE(store.HasKey(p)) << p;
    }
    EXPECT_FALSE(store.HasKey("HKEY_LOCAL_MACHINE\\SYSTEM"));
    // The key already exists, so nothing is made and the call returns false.
    EXPECT_FALSE(store.CreateKey(kCommand));
}

// One malformed line and the name gtest gives its case.
struct SkippedLineCase {
    const char* name;
    std::string line;
};

class RegistryStoreSkippedLine : public ::testing::TestWithParam<SkippedLineCase> {};

TEST_P(RegistryStoreSkippedLine, parse_malformedLine_isSkippedAndTheRestKept) {
    // The bad line sits between two good values; exactly two values afterwards shows that no
    // partial value is stored for it.
    const std::string text =
        "[" + kClasses + "]\n\"a\"=\"1\"\n" + GetParam().line + "\n\"b\"=\"2\"\n";
    const auto store = RegistryStore::Parse(text);
    ASSERT_NE(store.GetValue(kClasses, "a"), nullptr);
    ASSERT_NE(store.GetValue(kClasses, "b"), nullptr);
    EXPECT_EQ(*store.GetValue(kClasses, "b"), "2");
    EXPECT_EQ(store.Keys().back().values.size(), 2u);
}

// Each case has exactly one defect; the NUL case is built with an explicit length because a plain
// literal would end at the NUL.
INSTANTIATE_TEST_SUITE_P(Cases, RegistryStoreSkippedLine,
                         ::testing::Values(SkippedLineCase{"unterminatedText", "\"c\"=\"3"},
                                           SkippedLineCase{"unknownEscape", "\"c\"=\"\\q\""},
                                           SkippedLineCase{"shortHexEscape", "\"c\"=\"\\x4\""},
                                           SkippedLineCase{"noEquals", "\"c\" \"3\""},
                                           SkippedLineCase{"unquotedText", "\"c\"=3"},
                                           SkippedLineCase{"trailingGarbage", "\"c\"=\"3\" x"},
                                           SkippedLineCase{"plainWords", "hello"},
                                           SkippedLineCase{"nulByte", std::string("\0", 1)}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(RegistryStore, parse_valueBeforeAnyKeyOrBelowRoot_isSkipped) {
    // "a" comes before any heading, "b" sits directly on a hive, and [] names nothing, so none of
    // the three lines leaves a key.
    const auto store = RegistryStore::Parse("\"a\"=\"1\"\n[HKEY_LOCAL_MACHINE]\n\"b\"=\"2\"\n[]\n");
    EXPECT_TRUE(store.Keys().empty());
}
