/*
 * Tests Config against an orvane.conf written into a temporary program folder. WriteConf writes
 * the file and reloads it, dropping any ConfigError so that ValidateMessage can fetch the message
 * afterwards. A key's value comes from the file unless its ORVANE_ variable is set, which wins
 * while it exists. The bad-file cases check that each yields one message naming the offending key
 * or line and never the access code.
 */
#include "platform/config/Config.h"

#include "support/ScopedEnv.h"
#include "support/ScopedPlatform.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

using platform::Config;
using platform::ConfigError;
namespace keys = platform::keys;

namespace {

// A distinctive value, so any appearance of the access code in a message can be found by search.
constexpr const char* kSecretCode = "SecretCodeXyz";

// orvane.conf in a temporary program folder; the ORVANE_ variables of the keys cleared.
class ConfigTest : public ::testing::Test {
protected:
    void WriteConf(const std::string& text) {
        testsupport::WriteBytes(scope.ProgramFolder() / "orvane.conf", text);
        try {
            Config::Instance().Reload();
        } catch (const ConfigError&) {
            // Validate reports it.
        }
    }
    // The message of the ConfigError that Validate throws, or nullopt when it passes.
    static std::optional<std::string> ValidateMessage() {
        try {
            Config::Instance().Validate();
        } catch (const ConfigError& e) {
            return std::string(e.what());
        }
        return std::nullopt;
    }

    static std::string Variable(const char* key) { return std::string("ORVANE_") + key; }

    testsupport::TempDir temp;
    testsupport::ScopedPlatform scope{temp.Path(), nullptr};
    // Set and Unset on these change a variable in mid-test, and the next Get shows the change
    // without a Reload.
    testsupport::ScopedEnv serviceAddress{Variable(keys::kLyricsServiceAddress)};
    testsupport::ScopedEnv makerSiteAddress{Variable(keys::kMakerSiteAddress)};
    testsupport::ScopedEnv accessCode{Variable(keys::kLyricsServiceAccessCode)};
};

const std::string kGoodConf = "# installation\n"
                              "LyricsServiceAddress = http://127.0.0.1:8080\n"
                              "MakerSiteAddress=http://127.0.0.1:8081\n"
                              "LyricsServiceAccessCode=" +
                              std::string(kSecretCode) + "\n";

// Setting the variable overrides only its own key; unsetting it brings the file value back.
TEST_F(ConfigTest, fileValues_areReadAndEnvironmentOverridesThem) {
    WriteConf(kGoodConf);
    EXPECT_EQ(ValidateMessage(), std::nullopt);
    EXPECT_EQ(Config::Instance().Get(keys::kLyricsServiceAddress), "http://127.0.0.1:8080");

    serviceAddress.Set("http://10.0.0.1");
    EXPECT_EQ(Config::Instance().Get(keys::kLyricsServiceAddress), "http://10.0.0.1");
    EXPECT_EQ(Config::Instance().Get(keys::kMakerSiteAddress), "http://127.0.0.1:8081");
    serviceAddress.Unset();
    EXPECT_EQ(Config::Instance().Get(keys::kLyricsServiceAddress), "http://127.0.0.1:8080");
}

struct BadConfCase {
    const char* name;
    std::string conf;
    std::string mustName; // what the one message must mention
};

// Prints only the case name, so gtest output never shows the conf text that holds the code.
void PrintTo(const BadConfCase& c, std::ostream* os) {
    *os << c.name;
}

class BadConfTest : public ConfigTest, public ::testing::WithParamInterface<BadConfCase> {};

// Checking for "Secret" as well as the whole code catches a message that shows only part of it;
// the message is streamed on failure to show what was said.
TEST_P(BadConfTest, badConfiguration_givesOneMessageNamingItAndNeverTheCode) {
    WriteConf(GetParam().conf);
    const auto message = ValidateMessage();
    ASSERT_TRUE(message.has_value());
    EXPECT_NE(message->find(GetParam().mustName), std::string::npos) << *message;
    EXPECT_EQ(message->find(kSecretCode), std::string::npos) << *message;
    EXPECT_EQ(message->find("Secret"), std::string::npos) << *message;
}

INSTANTIATE_TEST_SUITE_P(
    Config, BadConfTest,
    ::testing::Values(
        BadConfCase{
            "missingAddress",
            "MakerSiteAddress=http://a\nLyricsServiceAccessCode=" + std::string(kSecretCode) + "\n",
            "LyricsServiceAddress"},
        BadConfCase{"missingCode", "LyricsServiceAddress=http://a\nMakerSiteAddress=http://b\n",
                    "LyricsServiceAccessCode"},
        BadConfCase{"emptyCode",
                    "LyricsServiceAddress=http://a\nMakerSiteAddress=http://b\n"
                    "LyricsServiceAccessCode=\n",
                    "LyricsServiceAccessCode"},
        BadConfCase{"addressWithTrailingSlash", kGoodConf + "MakerSiteAddress=http://b/\n",
                    "MakerSiteAddress"},
        BadConfCase{"codeNotLetters",
                    "LyricsServiceAddress=http://a\nMakerSiteAddress=http://b\n"
                    "LyricsServiceAccessCode=Secret&x=1\n",
                    "LyricsServiceAccessCode"},
        // A line without "=" that holds the code: named by its number, the code not shown.
        BadConfCase{"malformedLine", kGoodConf + "LyricsServiceAccessCode " + kSecretCode + "\n",
                    "line 5"}),
    [](const auto& p) { return std::string(p.param.name); });

// An empty file sets nothing, so Require throws; the message names both the key and its ORVANE_
// variable, and FAIL catches the case where nothing is thrown.
TEST_F(ConfigTest, require_namesTheMissingKey) {
    WriteConf("");
    try {
        Config::Instance().Require(keys::kMakerSiteAddress);
        FAIL() << "no error";
    } catch (const ConfigError& e) {
        EXPECT_NE(std::string(e.what()).find("MakerSiteAddress"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("ORVANE_MakerSiteAddress"), std::string::npos);
    }
}

// A line without "=" makes Reload throw, yet Get still answers afterwards, giving nullopt for a
// key the file never set.
TEST_F(ConfigTest, malformedFile_doesNotCrashReads) {
    testsupport::WriteBytes(scope.ProgramFolder() / "orvane.conf",
                            "garbage line\nLyricsServiceAddress=http://a\n");
    EXPECT_THROW(Config::Instance().Reload(), ConfigError);
    EXPECT_EQ(Config::Instance().Get(keys::kMakerSiteAddress), std::nullopt);
}

} // namespace
