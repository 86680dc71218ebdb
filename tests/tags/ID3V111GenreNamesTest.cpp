/*
 * Checks the genre name list that clsID3V111Reader and clsID3V111Writer both expose. It looks up
 * selected indices by name, checks the list's size and the form of every name, and checks that the
 * writer's GetGenre maps each of the reader's names back to its own index. Parameterised cases are
 * named "genre<index>" by GenreIndexName, for example genre81.
 */
#include "platform/text/CodePage.h"
#include "platform/text/Strings.h"
#include "tags/GenreNames.h"
#include "tags/clsID3V111Reader.h"
#include "tags/clsID3V111Writer.h"

#include <gtest/gtest.h>

#include <set>

using tags::clsID3V111Reader;
using tags::clsID3V111Writer;

namespace {

struct NameCase {
    std::size_t index;
    const char* name;
};

std::string GenreIndexName(const ::testing::TestParamInfo<NameCase>& info) {
    return "genre" + std::to_string(info.param.index);
}

class GenreNamesTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(GenreNamesTest, genreNames_holdNameAtIndex) {
    // at throws for an index beyond the list, which fails the test instead of reading out of
    // range.
    EXPECT_EQ(clsID3V111Reader().GenreNames().at(GetParam().index), GetParam().name);
    EXPECT_EQ(clsID3V111Writer().GenreNames().at(GetParam().index), GetParam().name);
}

// The ten spellings of this list that differ from the usual extension.
INSTANTIATE_TEST_SUITE_P(
    OddSpellings, GenreNamesTest,
    ::testing::Values(NameCase{81, "Folk/Rock"}, NameCase{82, "National folk"},
                      NameCase{84, "Fast-fusion"}, NameCase{117, "Powder Ballad"},
                      NameCase{123, "A Capella"}, NameCase{128, "Club House"},
                      NameCase{133, "NegerPunk"}, NameCase{136, "Christian Gangsta"},
                      NameCase{140, "Contemporary C"}, NameCase{147, "SynthPop"}),
    GenreIndexName);

// Fixed names spread across the list, so any shift of entries fails at least one index.
INSTANTIATE_TEST_SUITE_P(Landmarks, GenreNamesTest,
                         ::testing::Values(NameCase{0, "Blues"}, NameCase{1, "Classic Rock"},
                                           NameCase{2, "Country"}, NameCase{29, "Jazz+Funk"},
                                           NameCase{40, "AlternRock"}, NameCase{67, "Psychadelic"},
                                           NameCase{78, "Rock & Roll"}, NameCase{79, "Hard Rock"},
                                           NameCase{80, "Folk"}, NameCase{85, "Bebob"},
                                           NameCase{93, "Psychedelic Rock"},
                                           NameCase{116, "Ballad"}, NameCase{126, "Goa"},
                                           NameCase{127, "Drum & Bass"}, NameCase{146, "JPop"}),
                         GenreIndexName);

TEST(GenreNamesListTest, genreNames_148ShortDistinctAsciiNames) {
    const auto names = clsID3V111Reader().GenreNames();
    // 148 names means indices 0 to 147; the reader's genre byte test expects 148 and above to have
    // no name.
    ASSERT_EQ(names.size(), 148u);
    EXPECT_EQ(clsID3V111Writer().GenreNames(), names);
    std::set<std::string> folded;
    for (const auto& name : names) {
        EXPECT_FALSE(name.empty());
        // Seventeen bytes is the longest name allowed here.
        EXPECT_LE(name.size(), 17u) << name;
        for (const char c : name) {
            // Only printable ASCII, 0x20 to 0x7E, is allowed.
            EXPECT_TRUE(c >= 0x20 && c < 0x7F) << name;
        }
        // Names are compared in lower case, so two names that differ only in case fail here.
        EXPECT_TRUE(folded.insert(platform::text::ToLowerAscii(name)).second) << name;
    }
}

TEST(GenreNamesListTest, everyIndex_readerNameAndWriterIndexAgree) {
    const clsID3V111Writer writer;
    const clsID3V111Reader reader;
    const auto& names = reader.GenreNames();
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The writer's index for the name at i must be i itself.
        EXPECT_EQ(writer.GetGenre(names[i]), i) << names[i];
    }
}

} // namespace
