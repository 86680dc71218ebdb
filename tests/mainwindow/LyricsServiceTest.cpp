/*
 * Checks how the lyrics service client builds its request addresses, with no network involved.
 * UrlEncode turns a UTF-8 value into bytes of the ANSI code page that the ScopedPlatform sets, one
 * byte per character. It then percent-encodes them with upper-case hex, and among the bytes tried
 * only A–Z, a–z, 0–9 and -_.~ stay as they are. SearchRequest, SearchRequestForQuery and
 * LyricsRequest read the service address and access code from Config and join them with the
 * encoded values. The fixtures set up a ScopedPlatform over a TempDir before each test, and
 * LyricsRequestsTest then writes both settings.
 */
#include "mainwindow/LyricsService.h"

#include "platform/config/Config.h"
#include "platform/text/CodePage.h"
#include "support/ScopedPlatform.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace mainwindow;

namespace {

struct EncodeCase {
    const char* name;
    std::string value; // UTF-8, as the program holds it
    std::string encoded;
};

// Lets googletest print a failing case by its name instead of its bytes.
void PrintTo(const EncodeCase& c, std::ostream* os) {
    *os << c.name;
}

class UrlEncodeTest : public ::testing::TestWithParam<EncodeCase> {
protected:
    // temp is declared first so its Path exists when platform is built from it.
    testsupport::TempDir temp;
    testsupport::ScopedPlatform platform{temp.Path(), nullptr};
};

TEST_P(UrlEncodeTest, value_encodesItsCodePageBytes) {
    EXPECT_EQ(UrlEncode(GetParam().value), GetParam().encoded);
}

// The last argument names each instance after its case, e.g.
// UrlEncode/UrlEncodeTest.value_encodesItsCodePageBytes/blank.
INSTANTIATE_TEST_SUITE_P(
    UrlEncode, UrlEncodeTest,
    ::testing::Values(EncodeCase{"blank", "Rock & Roll Band", "Rock%20%26%20Roll%20Band"},
                      EncodeCase{"queryDelimiters", "a=b/c?d#e+f%", "a%3Db%2Fc%3Fd%23e%2Bf%25"},
                      EncodeCase{"unreserved", "AZaz09-_.~", "AZaz09-_.~"},
                      EncodeCase{"comma", "Hello, Goodbye", "Hello%2C%20Goodbye"},
                      // Non-ASCII characters become their one Windows-1252 byte, not UTF-8 bytes.
                      EncodeCase{"latinLetter", "Caf\u00e9", "Caf%E9"},
                      EncodeCase{"rightSingleQuote", "It\u2019s", "It%92s"},
                      // The code page lacks the character: it is sent as "?".
                      EncodeCase{"unmappable", "\u4e2d", "%3F"},
                      EncodeCase{"controlBytes", std::string("\r\n\0", 3), "%0D%0A%00"},
                      EncodeCase{"empty", "", ""}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(UrlEncode, otherCodePage_usesThatCodePagesByte) {
    testsupport::TempDir temp;
    testsupport::ScopedPlatform platform{temp.Path(), nullptr};
    // After switching the ANSI code page to Windows-1251, U+0410 maps to its one byte 0xC0.
    platform.SetAnsiCodePage("WINDOWS-1251");
    EXPECT_EQ(UrlEncode("\u0410"), "%C0"); // Cyrillic A
}

class LyricsRequestsTest : public ::testing::Test {
protected:
    // Every request in this fixture starts from this address and this access code.
    void SetUp() override {
        auto& config = platform::Config::Instance();
        config.Set(platform::keys::kLyricsServiceAddress, "http://lyrics.example");
        config.Set(platform::keys::kLyricsServiceAccessCode, "AbcDefGhiJklM");
    }
    testsupport::TempDir temp;
    testsupport::ScopedPlatform platform{temp.Path(), nullptr};
};

struct RequestCase {
    const char* name;
    std::string address;
    std::string expected;
};

TEST_F(LyricsRequestsTest, addresses_keepKeyOrderAndEncodeValues) {
    // Keys come in a fixed order, auth then artist and songtitle, or auth then hid, and an empty
    // value still keeps its key.
    const std::vector<RequestCase> cases = {
        {"search", SearchRequest("Rock & Roll Band", "Hello, Goodbye"),
         "http://lyrics.example/api_search.php?auth=AbcDefGhiJklM"
         "&artist=Rock%20%26%20Roll%20Band&songtitle=Hello%2C%20Goodbye"},
        {"emptyArtist", SearchRequest("", "Rainfall"),
         "http://lyrics.example/api_search.php?auth=AbcDefGhiJklM&artist=&songtitle=Rainfall"},
        {"bothEmpty", SearchRequest("", ""),
         "http://lyrics.example/api_search.php?auth=AbcDefGhiJklM&artist=&songtitle="},
        {"songQuery", SearchRequestForQuery("Band&songtitle=My%20Song"),
         "http://lyrics.example/api_search.php?auth=AbcDefGhiJklM&artist=Band"
         "&songtitle=My%20Song"},
        // An id taken from a search reply ends in a blank; it is sent, encoded.
        {"lyrics", LyricsRequest("ab1 "),
         "http://lyrics.example/api_lyrics.php?auth=AbcDefGhiJklM&hid=ab1%20"},
        {"lyricsFromLink", LyricsRequest("k3x&x=1"),
         "http://lyrics.example/api_lyrics.php?auth=AbcDefGhiJklM&hid=k3x%26x%3D1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.address, c.expected) << c.name;
    }
}

TEST_F(LyricsRequestsTest, songQuery_givesTheSameAddressAsArtistAndTitle) {
    // UrlEncode gives "A%20%26%20B" and "C%2FD", so the query reads "A%20%26%20B&songtitle=C%2FD",
    // which SearchRequestForQuery puts after "artist=" unchanged.
    EXPECT_EQ(SearchRequestForQuery(UrlEncode("A & B") + "&songtitle=" + UrlEncode("C/D")),
              SearchRequest("A & B", "C/D"));
}

TEST_F(LyricsRequestsTest, accessCodeWithOtherCharacters_cannotAddQueryKeys) {
    // The access code is encoded like any value, so its "&" and "=" cannot start a second hid key.
    platform::Config::Instance().Set(platform::keys::kLyricsServiceAccessCode, "ab&hid=x");
    EXPECT_EQ(LyricsRequest("k3x"),
              "http://lyrics.example/api_lyrics.php?auth=ab%26hid%3Dx&hid=k3x");
}

TEST_F(LyricsRequestsTest, missingSettings_giveAnAddressWithoutHostAndNoThrow) {
    // After Clear the address and code are empty: the path starts at "/", auth has no value, and
    // nothing throws.
    platform::Config::Instance().Clear();
    EXPECT_EQ(LyricsRequest("k3x"), "/api_lyrics.php?auth=&hid=k3x");
}

} // namespace
