// The lyrics service client against the stand-in service over 127.0.0.1.
#include "mainwindow/LyricsReplies.h"
#include "mainwindow/LyricsService.h"
#include "mainwindow/TempFileReadBack.h"

#include "platform/UniqueFd.h"
#include "platform/config/Config.h"
#include "platform/http/Http.h"
#include "platform/text/CodePage.h"
#include "support/ScopedEnv.h"
#include "support/ScopedPlatform.h"
#include "support/StandIn.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace mainwindow;
using platform::http::FetchUrlText;
using testsupport::StandIn;

namespace {

// Each test gets a TempDir, a ScopedPlatform rooted in it and a StandIn service. SetUp calls
// Configure on the service before the test body, and the RequestLog checks below show that the
// requests built from the configuration then reach it.
class LyricsServiceIntegration : public ::testing::Test {
protected:
    void SetUp() override { service.Configure(); }

    // The search of the main window: request, fetch, read-back, parse; each hit as
    // "hid|title|artist".
    std::vector<std::string> Search(const std::string& artist, const std::string& title) {
        std::vector<std::string> hits;
        // The reply goes through ReadBackThroughTempFile before ParseSearchReply, as the main
        // window does, so the titles the tests expect are the read-back ones, not those of the raw
        // reply.
        for (const auto& hit : ParseSearchReply(
                 ReadBackThroughTempFile(FetchUrlText(SearchRequest(artist, title))))) {
            // Each hid keeps the blank that ends it in the reply, as in "fj7 |Frankie and
            // Johnny|Traditional".
            hits.push_back(hit.hid + "|" + hit.title + "|" + hit.artist);
        }
        return hits;
    }

    // Members are built in declaration order, so temp exists before platform takes its Path and
    // before service is built.
    testsupport::TempDir temp;
    testsupport::ScopedPlatform platform{temp.Path(), nullptr};
    StandIn service;
};

// A port on 127.0.0.1 where nothing listens.
int UnusedPort() {
    // Binding to port 0 lets the kernel pick a free loopback port, which getsockname then reads
    // back. The socket never listens and closes when fd leaves scope, so a connect to that port is
    // refused.
    const platform::UniqueFd fd(::socket(AF_INET, SOCK_STREAM, 0));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(fd.Get(), reinterpret_cast<sockaddr*>(&addr), len);
    ::getsockname(fd.Get(), reinterpret_cast<sockaddr*>(&addr), &len);
    // sin_port is in network byte order, hence ntohs.
    return ntohs(addr.sin_port);
}

TEST_F(LyricsServiceIntegration, search_listsHitsWithReadBackTitles) {
    EXPECT_EQ(Search("traditional", ""),
              (std::vector<std::string>{"fj7 |Frankie and Johnny|Traditional",
                                        "sh4 |Shenandoah|Traditional",
                                        // The comma and the blank after it do not survive.
                                        "sw1 |Swing LowSweet Chariot|Traditional"}));
    // The log shows the access code as "***" and still carries the empty songtitle key.
    EXPECT_EQ(
        service.RequestLog(),
        std::vector<std::string>{"GET /api_search.php?auth=***&artist=traditional&songtitle="});
}

TEST_F(LyricsServiceIntegration, lyricsOfAHit_keepTheCommaOfTheTitle) {
    const auto hits = ParseSearchReply(
        ReadBackThroughTempFile(FetchUrlText(SearchRequest("Traditional", "Swing Low"))));
    ASSERT_EQ(hits.size(), 1u);
    // The hid "sw1 " comes from the read-back search reply, while the lyrics reply is used as
    // fetched, with no read-back.
    const std::string reply = FetchUrlText(LyricsRequest(hits[0].hid));

    EXPECT_EQ(ExtractTitle(reply), "Swing Low, Sweet Chariot");
    EXPECT_EQ(ExtractArtist(reply), "Traditional");
    const std::string text = ExtractText(reply);
    // rfind with position 0 only matches at the start, so this is a starts-with check; the lines
    // end in CR LF.
    EXPECT_EQ(text.rfind("Swing low, sweet chariot,\r\nComing for to carry me home,\r\n", 0), 0u);
    EXPECT_TRUE(text.ends_with("carry me home.\r\n\r\n")) << text;
    // The id with its blank reaches the service encoded.
    EXPECT_EQ(service.RequestLog().back(), "GET /api_lyrics.php?auth=***&hid=sw1%20");
}

TEST_F(LyricsServiceIntegration, lyricsReplies_keepEntitiesAndCodePageCharacters) {
    // ExtractText leaves the entity "&amp;" as it is rather than decoding it.
    EXPECT_NE(ExtractText(FetchUrlText(LyricsRequest("fj7"))).find("Frankie &amp; Johnny"),
              std::string::npos);
    // Byte 146 arrives as the right single quote.
    EXPECT_NE(ExtractText(FetchUrlText(LyricsRequest("al9"))).find("We\u2019ll tak a cup o\u2019"),
              std::string::npos);
}

TEST_F(LyricsServiceIntegration, unknownIdOrWrongCode_giveNoLyrics) {
    const std::string notFound = FetchUrlText(LyricsRequest("nope"));
    EXPECT_NE(notFound.find("<response code=\"4\">NOT_FOUND</response>"), std::string::npos);
    // A reply with response code 4 gives empty text.
    EXPECT_EQ(ExtractText(notFound), "");

    // With a wrong access code set in the Config, both lyrics and search come back empty.
    platform::Config::Instance().Set(platform::keys::kLyricsServiceAccessCode, "WrongAccessKy");
    EXPECT_EQ(ExtractText(FetchUrlText(LyricsRequest("k3x"))), "");
    EXPECT_TRUE(Search("Traditional", "").empty());
}

TEST_F(LyricsServiceIntegration, encodedValues_arriveAsOneValueEachAndCodeIsNeverLogged) {
    Search("Rock & Roll Band", "Caf\u00e9 = 1/2");
    const auto log = service.RequestLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "GET /api_search.php?auth=***&artist=Rock%20%26%20Roll%20Band"
                      "&songtitle=Caf%E9%20%3D%201%2F2");
    // The configured access code itself appears nowhere in the logged line.
    EXPECT_EQ(log[0].find(StandIn::kAccessCode), std::string::npos);
}

TEST_F(LyricsServiceIntegration, errorStatusBodies_comeBackAsText) {
    // FetchUrlText returns the body even when the status is an error.
    for (const int status : {404, 500}) {
        EXPECT_EQ(FetchUrlText(service.BaseAddress() + "/__status/" + std::to_string(status)),
                  "body sent with status " + std::to_string(status));
    }
}

TEST_F(LyricsServiceIntegration, unreachableService_givesEmptyTextQuickly) {
    // One address has a closed loopback port, the other a host under the reserved .invalid domain
    // that never resolves; each must fail fast with empty text rather than hang.
    const std::vector<std::string> addresses = {"http://127.0.0.1:" + std::to_string(UnusedPort()) +
                                                    "/api_search.php",
                                                "http://nohost.invalid/api_search.php"};
    for (const auto& address : addresses) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(FetchUrlText(address), "") << address;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << address;
    }
}

TEST_F(LyricsServiceIntegration, bodyInManySmallWrites_arrivesWhole) {
    // The StandIn sends 3000 lines in many small writes, and the fetched text must hold all of
    // them.
    EXPECT_EQ(FetchUrlText(service.BaseAddress() + "/__slowbody?lines=3000"),
              StandIn::SlowBodyText(3000));
}

TEST_F(LyricsServiceIntegration, manySearches_leaveNoTemporaryFile) {
    testsupport::TempDir tmp;
    std::size_t hits = 0;
    {
        // TMPDIR points at a fresh folder only inside this block, so any temporary file the
        // read-back leaves would show there.
        const testsupport::ScopedEnv tmpdir("TMPDIR", tmp.Path().string());
        for (int i = 0; i < 200; ++i) {
            hits += Search("Traditional", "").size();
        }
    }

    // 200 searches with three hits each give 600; an empty folder shows each temporary file was
    // removed, and the log shows one request per search.
    EXPECT_EQ(hits, 600u);
    EXPECT_TRUE(std::filesystem::is_empty(tmp.Path()));
    EXPECT_EQ(service.RequestLog().size(), 200u);
}

// args go to the StandIn constructor, path is fetched from it and mustContain must appear in the
// page.
struct PageCase {
    const char* name;
    std::vector<std::string> args;
    std::string path;
    std::string mustContain;
};

// What the stand-in maker site serves for the start-up window and the main window.
TEST(StandInSite, pages_serveWhatTheProgramFetches) {
    const std::vector<PageCase> cases = {
        {"versionFile", {}, "/orvane/online/updater/version.txt", "2.2-RDQxx01"},
        {"otherVersion",
         {"--version-text", "2.3-RDQxx02\r\n"},
         "/orvane/online/updater/version.txt",
         "2.3-RDQxx02\r\n"},
        {"versionMissing",
         {"--version-status", "404"},
         "/orvane/online/updater/version.txt",
         "404"},
        {"featured",
         {},
         "/orvane/lyrics/?version=2.2+RDQxx01",
         "<a href=\"orvane:\\\\k3x -find\">"},
        {"counter", {}, "/orvane/lyrics/count.php?artist=A&title=B&code=k3x", "A - B"},
        {"itunes", {}, "/orvane/lyrics/itunes.php?artist=A&song=B", "B by A"},
        {"help", {}, "/help/viewhelp.php?id=10", "Help topic 10"},
    };
    for (const auto& c : cases) {
        // Each case gets its own StandIn, so its log holds just that one request.
        StandIn site(c.args);
        const std::string page = FetchUrlText(site.BaseAddress() + c.path);
        EXPECT_NE(page.find(c.mustContain), std::string::npos) << c.name << ": " << page;
        ASSERT_EQ(site.RequestLog().size(), 1u) << c.name;
        EXPECT_EQ(site.RequestLog()[0], "GET " + c.path) << c.name;
    }
    // A StandIn with no arguments serves the version text with nothing around it.
    StandIn exact;
    EXPECT_EQ(FetchUrlText(exact.BaseAddress() + "/orvane/online/updater/version.txt"),
              "2.2-RDQxx01");
}

} // namespace
