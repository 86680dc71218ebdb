/*
 * Tests the iPod path helpers against a temporary iPod folder that the fixture maps as drive c:.
 * MakeSafeFileName strips separators, reserved punctuation, control characters and trailing dots
 * and blanks from a name. The path builders pass artist and title through it and join them under
 * the Notes or Contacts lyrics root. IsIPodConnected and EnsureLyricsFolder report through message
 * boxes whose text ends in the code passed in, and EnsureLyricsFolder shows its notice once,
 * before it makes the root. The last test sends hostile artists and titles through both writers
 * and checks that each new file stays under a lyrics root.
 */
#include "mainwindow/IPodFolders.h"

#include "IPodFoldersFixture.h"

#include "mainwindow/LyricsCard.h"
#include "mainwindow/LyricsNote.h"
#include "platform/App.h"
#include "platform/Failure.h"
#include "platform/config/Config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

using namespace mainwindow;
using platform::MsgIcon;
using testsupport::WriteBytes;

namespace {

namespace fs = std::filesystem;

// Message prefixes; the test appends the code it passes in directly after them.
const std::string kNoIPodText =
    "Your iPod could not be detected. Please make sure that you have entered the correct drive "
    "letter and that it is connected properly to your computer. Message code ";
const std::string kNotesNotice =
    "Orvane has detected that there is not a lyrics folder on your iPod. We will create one for "
    "you in the Notes section of your iPod now. Message code: ";
const std::string kContactsNotice =
    "Orvane has detected that there is not a lyrics folder on your iPod. We will create one for "
    "you in the Contacts section of your iPod now. Message code: ";

// Fixture with the iPod folder mapped as c:.
class IPodFolders : public testsupport::IPodFoldersTest {};

// ---- MakeSafeFileName ----

struct SafeNameCase {
    std::string name;
    std::string expected;
};

// Lets gtest print a failing case as its name in quotes.
void PrintTo(const SafeNameCase& c, std::ostream* os) {
    *os << '"' << c.name << '"';
}

// Needs no fixture: MakeSafeFileName works on the string alone.
class SafeName : public ::testing::TestWithParam<SafeNameCase> {};

TEST_P(SafeName, makeSafeFileName_name_givesExpected) {
    EXPECT_EQ(MakeSafeFileName(GetParam().name), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Names, SafeName,
    ::testing::Values(SafeNameCase{"Left/Right", "LeftRight"}, SafeNameCase{"Why?", "Why"},
                      SafeNameCase{"R.E.M.", "R.E.M"}, // trailing dot dropped, inner dots stay
                      SafeNameCase{"a\\b:c*d?e\"f<g>h|i", "abcdefghi"},
                      SafeNameCase{"tab\there\x01\x1f", "tabhere"},
                      SafeNameCase{std::string("nul\0byte", 8), "nulbyte"},
                      SafeNameCase{"  two  blanks  ", "  two  blanks"}, // only trailing blanks go
                      SafeNameCase{"name. . ", "name"}, SafeNameCase{".hidden", ".hidden"},
                      SafeNameCase{".", ""}, SafeNameCase{"..", ""}, SafeNameCase{"...", ""},
                      SafeNameCase{". .", ""}, SafeNameCase{"..\\..\\x", "....x"},
                      SafeNameCase{"../../x", "....x"}, SafeNameCase{"/etc", "etc"},
                      SafeNameCase{"c:", "c"},
                      SafeNameCase{"Beyonc\xC3\xA9 \xE2\x80\x99", "Beyonc\xC3\xA9 \xE2\x80\x99"},
                      SafeNameCase{"", ""},
                      SafeNameCase{std::string(300, 'x'), std::string(300, 'x')}));

// ---- IsIPodConnected ----

TEST_F(IPodFolders, isIPodConnected_databasePresent_trueWithoutBox) {
    // The fixture's folder holds the database, so no box is shown and the code is not used.
    EXPECT_TRUE(IsIPodConnected("349rta91b"));
    EXPECT_EQ(dialogs.Count(), 0u);
}

TEST_F(IPodFolders, isIPodConnected_databaseMissingOrFolder_falseWithCodeInBox) {
    const auto db = ipod / "iPod_Control" / "iTunes" / "iTunesDB";
    struct Case {
        const char* code;
        bool folderInstead;
    };
    // A missing database, or a folder in its place, both count as no iPod.
    for (const Case c : {Case{"349rta91b", false}, Case{"74991", true}}) {
        SCOPED_TRACE(c.code);
        fs::remove_all(db);
        if (c.folderInstead) {
            // A folder with the database's name does not count as the database.
            fs::create_directory(db);
        }
        dialogs.Clear();
        EXPECT_FALSE(IsIPodConnected(c.code));
        ASSERT_EQ(dialogs.Count(), 1u);
        EXPECT_EQ(dialogs.Shown()[0].title, "No iPod found");
        EXPECT_EQ(dialogs.Shown()[0].icon, MsgIcon::Critical);
        EXPECT_EQ(dialogs.Shown()[0].text, kNoIPodText + c.code);
    }
}

TEST_F(IPodFolders, isIPodConnected_databaseNamedInOtherCase_true) {
    // Folder names are matched ignoring letter case.
    fs::rename(ipod / "iPod_Control", ipod / "IPOD_CONTROL");
    EXPECT_TRUE(IsIPodConnected("34991b"));
}

// A drive list without any drive gives no iPod path at all, never one of this computer's root.
TEST_F(IPodFolders, iPodPath_noDriveInList_failsAndNoIPodFound) {
    // Replaces the drive list with text that names no drive.
    platform::Config::Instance().Set("Drives", "not a drive map");
    EXPECT_EQ(IPodDrive(), "");
    EXPECT_THROW(IPodPath("\\notes\\"), platform::Failure);
    EXPECT_FALSE(IPodFolderExists("\\"));
    EXPECT_FALSE(IsIPodConnected("34991d"));
    // Of these calls, only IsIPodConnected shows the box.
    EXPECT_EQ(dialogs.CountTitled("No iPod found"), 1u);
    EXPECT_THROW(EnsureLyricsFolder(settings::DeliveryTarget::Notes, "Artist", "82983"),
                 platform::Failure);
}

TEST_F(IPodFolders, paths_targetsAndArtists_buildOnTheDrive) {
    // Roots end in a backslash. ArtistFolder and LyricsFilePath pass names through
    // MakeSafeFileName: AC/DC gives ACDC, and "..." gives an empty artist, so the path falls back
    // to the root.
    EXPECT_EQ(LyricsRoot(settings::DeliveryTarget::Notes), "c:\\notes\\Lyrics\\");
    EXPECT_EQ(LyricsRoot(settings::DeliveryTarget::Contacts), "c:\\contacts\\lyrics\\");
    EXPECT_EQ(ArtistFolder(settings::DeliveryTarget::Notes, "AC/DC"), "c:\\notes\\Lyrics\\ACDC\\");
    EXPECT_EQ(ArtistFolder(settings::DeliveryTarget::Contacts, "..."), "c:\\contacts\\lyrics\\");
    EXPECT_EQ(LyricsFilePath(settings::DeliveryTarget::Notes, "A", "Why?", ".txt"),
              "c:\\notes\\Lyrics\\A\\Why.txt");
    // Artist and title of dots both become empty, leaving only the extension after the root.
    EXPECT_EQ(LyricsFilePath(settings::DeliveryTarget::Contacts, "..", "..", ".vcf"),
              "c:\\contacts\\lyrics\\.vcf");
    // MP3 has no lyrics root.
    EXPECT_THROW(LyricsRoot(settings::DeliveryTarget::MP3), platform::Failure);
}

// ---- EnsureLyricsFolder ----

struct EnsureCase {
    const char* name;
    settings::DeliveryTarget target;
    std::string artist;
    std::string code;
    const char* existingRoot;         // folder made below Notes/Contacts beforehand, or nullptr
    std::string notice;               // the expected notice, or empty for none
    std::vector<std::string> entries; // below Notes/Contacts afterwards
};

TEST_F(IPodFolders, ensureLyricsFolder_table_noticeOnceBeforeRootThenFolders) {
    const std::vector<EnsureCase> cases = {
        {"notes, new root",
         settings::DeliveryTarget::Notes,
         "Beyonc\xC3\xA9",
         "82df983",
         nullptr,
         kNotesNotice + "82df983",
         {"Lyrics", "Lyrics/Beyonc\xC3\xA9"}},
        {"contacts, new root",
         settings::DeliveryTarget::Contacts,
         "AC/DC",
         "82983",
         nullptr,
         kContactsNotice + "82983",
         {"lyrics", "lyrics/ACDC"}},
        {"notes, root there",
         settings::DeliveryTarget::Notes,
         "Artist",
         "82983",
         "Lyrics",
         "",
         {"Lyrics", "Lyrics/Artist"}},
        {"root in other case",
         settings::DeliveryTarget::Notes,
         "Artist",
         "82983",
         "LYRICS",
         "",
         {"LYRICS", "LYRICS/Artist"}},
        {"contacts root in capitals",
         settings::DeliveryTarget::Contacts,
         "x",
         "82983",
         "Lyrics",
         "",
         {"Lyrics", "Lyrics/x"}},
        {"artist of dots",
         settings::DeliveryTarget::Notes,
         "..",
         "82df983",
         nullptr,
         kNotesNotice + "82df983",
         {"Lyrics"}},
        {"empty artist, root there",
         settings::DeliveryTarget::Contacts,
         "",
         "82983",
         "lyrics",
         "",
         {"lyrics"}},
    };
    // Each case starts with an empty Notes or Contacts folder and, if given, a root already made
    // in it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto base =
            ipod / (c.target == settings::DeliveryTarget::Notes ? "Notes" : "Contacts");
        fs::remove_all(base);
        fs::create_directory(base);
        if (c.existingRoot != nullptr) {
            fs::create_directory(base / c.existingRoot);
        }
        dialogs.Clear();
        // Stays true unless a box is shown; the hook below records whether base already held any
        // entry when the notice came up.
        bool rootThereAtNotice = true;
        dialogs.SetOnShow([&](const platform::MessageBoxRequest&) {
            rootThereAtNotice = !EntriesBelow(base).empty();
        });

        EnsureLyricsFolder(c.target, c.artist, c.code);
        EnsureLyricsFolder(c.target, c.artist, c.code); // everything is there now: silent

        if (c.notice.empty()) {
            EXPECT_EQ(dialogs.Count(), 0u);
        } else {
            ASSERT_EQ(dialogs.Count(), 1u);
            EXPECT_EQ(dialogs.Shown()[0].text, c.notice);
            EXPECT_EQ(dialogs.Shown()[0].icon, MsgIcon::Information);
            EXPECT_EQ(dialogs.Shown()[0].title, platform::ProgramTitle());
            // The notice comes before the root folder is made.
            EXPECT_FALSE(rootThereAtNotice);
        }
        // For AC/DC under Contacts the entries after are lyrics and lyrics/ACDC. An existing
        // LYRICS root is reused as it is, not joined by a second root, and an artist of dots or an
        // empty one adds no artist folder.
        EXPECT_EQ(EntriesBelow(base), c.entries);
    }
}

TEST_F(IPodFolders, ensureLyricsFolder_secondArtist_noSecondNotice) {
    EnsureLyricsFolder(settings::DeliveryTarget::Notes, "One", "82983");
    EnsureLyricsFolder(settings::DeliveryTarget::Notes, "Two", "82983");
    // The root made for One is there for Two, so the notice is shown once.
    EXPECT_EQ(dialogs.Count(), 1u);
    EXPECT_TRUE(fs::is_directory(NotesRoot() / "One"));
    EXPECT_TRUE(fs::is_directory(NotesRoot() / "Two"));
}

TEST_F(IPodFolders, ensureLyricsFolder_folderCannotBeMade_throwsWithDescription) {
    struct Case {
        const char* name;
        settings::DeliveryTarget target;
        std::string artist;
        void (*prepare)(const fs::path& ipod);
    };
    const std::vector<Case> cases = {
        {"file where the artist folder goes", settings::DeliveryTarget::Notes, "Artist",
         [](const fs::path& p) {
             fs::create_directories(p / "Notes" / "Lyrics");
             WriteBytes(p / "Notes" / "Lyrics" / "Artist", "x");
         }},
        {"file where the lyrics root goes", settings::DeliveryTarget::Contacts, "Artist",
         [](const fs::path& p) { WriteBytes(p / "Contacts" / "lyrics", "x"); }},
        {"no Notes folder", settings::DeliveryTarget::Notes, "Artist",
         [](const fs::path& p) { fs::remove_all(p / "Notes"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder, newly mapped as c:, with the settings window rebuilt over
        // that mapping.
        ipod = MakeIPodFolder(std::string("ipod-") + c.name);
        ClearDrives();
        MapDrive("c:", ipod);
        platform::FormInstance<settings::settings>::Reset();
        c.prepare(ipod);
        // In the last case the call must not create the missing Notes folder itself.
        ExpectFailsAndLeavesIPodAsItWas([&c] { EnsureLyricsFolder(c.target, c.artist, "82983"); });
    }
}

// ---- Names from the lyrics service never leave the lyrics root ----

struct HostileCase {
    std::string artist;
    std::string title;
};

TEST_F(IPodFolders, writers_hostileArtistAndTitle_stayInsideLyricsRoot) {
    // Artists and titles built from dots, slashes, backslashes, drive prefixes and a share name,
    // each of which MakeSafeFileName must turn into a plain name.
    const std::vector<HostileCase> cases = {
        {"..\\..\\x", ".."}, {"/etc", "passwd"},           {"../../x", "../../y"},
        {"..", "..\\..\\z"}, {"c:\\evil", "c:x"},          {"a/../../b", "."},
        {"...", "/"},        {"\\\\server\\share", "..."},
    };
    // Entries present before the writes, such as the database, are skipped in the checks below.
    const auto outside = EntriesBelow(temp.Path());
    // weakly_canonical resolves any .. left in a written path before it is compared with the
    // roots.
    const auto notesRoot = fs::weakly_canonical(NotesRoot());
    const auto contactsRoot = fs::weakly_canonical(ContactsRoot());
    std::size_t written = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.artist + " / " + c.title);
        EnsureLyricsFolder(settings::DeliveryTarget::Notes, c.artist, "82df983");
        WriteLyricsNote(c.artist, c.title, "text", false);
        EnsureLyricsFolder(settings::DeliveryTarget::Contacts, c.artist, "82983");
        WriteLyricsCard(c.artist, c.title, SplitIntoCardParts("text"));
        // Each case writes one note and one card.
        written += 2;
    }
    // Everything new lies below one of the two roots, at most one folder deep.
    std::size_t files = 0;
    for (const auto& entry : EntriesBelow(temp.Path())) {
        if (std::find(outside.begin(), outside.end(), entry) != outside.end()) {
            continue;
        }
        const auto p = fs::weakly_canonical(temp.Path() / entry);
        // A new entry may be a root, an artist folder in it, or a file in the root or in an artist
        // folder.
        const bool inNotes = p == notesRoot || p.parent_path() == notesRoot ||
                             p.parent_path().parent_path() == notesRoot;
        const bool inContacts = p == contactsRoot || p.parent_path() == contactsRoot ||
                                p.parent_path().parent_path() == contactsRoot;
        EXPECT_TRUE(inNotes || inContacts) << entry;
        files += fs::is_regular_file(p) ? 1u : 0u;
    }
    // Sixteen new files for eight cases means no two writes ended in the same file.
    EXPECT_EQ(files, written);
    // Artist "..\..\x" becomes the folder "....x", and title ".." becomes empty, leaving a note
    // named only ".txt".
    EXPECT_TRUE(fs::is_regular_file(NotesRoot() / "....x" / ".txt"));
    EXPECT_TRUE(fs::is_regular_file(ContactsRoot() / "etc" / "passwd.vcf"));
    // Artist ".." becomes empty, so the note for title "..\..\z" lands in the root as "....z.txt".
    EXPECT_TRUE(fs::is_regular_file(NotesRoot() / "....z.txt"));
}

} // namespace
