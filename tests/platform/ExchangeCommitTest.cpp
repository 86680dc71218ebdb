// A replacement's commit while other programs rename versions of their own onto the file's name,
// or put entries at the copy's name, at each step of the commit.
#include "support/CommitHook.h"
#include "support/FormsTest.h"
#include "support/OtherWriters.h"

#include "platform/UniqueFd.h"
#include "platform/fs/ExchangeCommit.h"
#include "platform/fs/FileReplacement.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;
using fs::CommitStep;
using testsupport::ReadBytes;
using testsupport::ScopedCommitStepHook;
using testsupport::WriteBytes;

namespace {

constexpr const char* kSongPath = R"(e:\F00\S.mp3)";

class ExchangeCommitTest : public testsupport::FormsTest {
protected:
    void SetUp() override {
        FormsTest::SetUp();
        folder = temp / "ipod" / "F00";
        std::filesystem::create_directories(folder);
        MapDrive("e:", temp / "ipod");
        song = folder / "S.mp3";
        copy = folder / fs::kReplacementCopyName;
    }

    // How another program writes the song: a whole file under a name of its own, renamed over it.
    void RenameIn(const std::string& bytes) const {
        WriteBytes(folder / "theirs.tmp", bytes);
        std::filesystem::rename(folder / "theirs.tmp", song);
    }
    // How a program that exchanges names writes the song: a whole file under a name of its own
    // (kExchangerName), exchanged with the song's name; what the song held lies at that name then.
    void ExchangeIn(const std::string& bytes) const {
        WriteBytes(folder / kExchangerName, bytes);
        ASSERT_EQ(::renameat2(AT_FDCWD, (folder / kExchangerName).c_str(), AT_FDCWD, song.c_str(),
                              RENAME_EXCHANGE),
                  0);
    }
    static constexpr const char* kExchangerName = "swap.tmp";
    // The song's version now, and its bytes, read through one descriptor.
    std::pair<fs::FileIdentity, std::string> Read() const {
        const UniqueFd fd(::open(song.c_str(), O_RDONLY | O_CLOEXEC));
        const auto identity = fs::IdentityOf(fd.Get());
        std::string bytes(static_cast<std::size_t>(identity.size), '\0');
        bytes.resize(static_cast<std::size_t>(
            std::max<ssize_t>(0, ::pread(fd.Get(), bytes.data(), bytes.size(), 0))));
        return {identity, bytes};
    }
    std::vector<std::string> Entries() const { return testsupport::EntryNames(folder); }
    bool IsRegular(const std::filesystem::path& p) const {
        struct stat st {};
        return ::lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    }
    // A replacement of the song below the drive, its copy holding "ours".
    static std::unique_ptr<fs::FileReplacement> StartOurs() {
        auto replacement = std::make_unique<fs::FileReplacement>(fs::OpenPlace(kSongPath));
        replacement->Write("ours");
        return replacement;
    }

    std::filesystem::path folder;
    std::filesystem::path song;
    std::filesystem::path copy;
};

enum class Act {
    RenameIn,        // renames a version (bytes) over the song
    ExchangeIn,      // exchanges a version (bytes) with the song's name
    RemoveSong,      // removes the song
    RemoveExchanged, // the program that exchanged names removes its own name
};

// What another program does at the n-th time a step of the commit comes.
struct Arrival {
    CommitStep step;
    int occurrence;
    Act act;
    std::string bytes = {};
};

struct Interleaving {
    const char* name;
    std::vector<Arrival> arrivals;
    std::string after; // the song's bytes once the commit is over
    // The bytes at the exchanging program's own name once the commit is over, if it has one.
    std::optional<std::string> exchanged = std::nullopt;
};

class ExchangeCommitInterleavingTest : public ExchangeCommitTest,
                                       public ::testing::WithParamInterface<Interleaving> {};

// Whatever lands when, the name ends with the newest version (ours only when nothing landed),
// nothing is left beside it for a later clean-up, and only ours is reported written.
TEST_P(ExchangeCommitInterleavingTest, nameEndsWithTheNewestVersionAndNothingIsLeftBeside) {
    const auto& c = GetParam();
    WriteBytes(song, "read");
    const auto read = Read().first;
    auto replacement = StartOurs();
    std::map<CommitStep, int> seen;
    const ScopedCommitStepHook hook([&](CommitStep step) {
        const int occurrence = ++seen[step];
        for (const auto& arrival : c.arrivals) {
            if (arrival.step != step || arrival.occurrence != occurrence) {
                continue;
            }
            switch (arrival.act) {
            case Act::RenameIn:
                RenameIn(arrival.bytes);
                break;
            case Act::ExchangeIn:
                ExchangeIn(arrival.bytes);
                break;
            case Act::RemoveSong:
                std::filesystem::remove(song);
                break;
            case Act::RemoveExchanged:
                std::filesystem::remove(folder / kExchangerName);
                break;
            }
        }
    });
    if (c.after == "ours") {
        replacement->Commit(read);
        EXPECT_TRUE(replacement->Committed());
    } else {
        EXPECT_THROW(replacement->Commit(read), fs::FileChangedFailure);
        EXPECT_FALSE(replacement->Committed());
    }
    EXPECT_EQ(ReadBytes(song), c.after);
    std::vector<std::string> entries{"S.mp3"};
    if (c.exchanged) {
        entries.push_back(kExchangerName);
        EXPECT_EQ(ReadBytes(folder / kExchangerName), *c.exchanged);
    }
    EXPECT_EQ(Entries(), entries);

    // The next replacement in the folder finds nothing to clean up: the newest stays.
    fs::ReplaceProgramFile(R"(e:\F00\other.txt)", "next");
    EXPECT_EQ(ReadBytes(song), c.after);
}

const Interleaving kInterleavings[] = {
    {"nobody_else_writes", {}, "ours"},
    {"a_version_lands_just_before_the_exchange",
     {{CommitStep::BeforeTakingName, 1, Act::RenameIn, "v2"}},
     "v2"},
    {"a_version_replaces_ours_just_after_the_exchange",
     {{CommitStep::AfterTakingName, 1, Act::RenameIn, "v2"}},
     "v2"},
    {"one_lands_before_the_exchange_another_before_the_exchange_back",
     {{CommitStep::BeforeTakingName, 1, Act::RenameIn, "v2"},
      {CommitStep::BeforeGivingBack, 1, Act::RenameIn, "v3"}},
     "v3"},
    {"three_land_in_turn",
     {{CommitStep::BeforeTakingName, 1, Act::RenameIn, "v2"},
      {CommitStep::BeforeGivingBack, 1, Act::RenameIn, "v3"},
      {CommitStep::BeforeGivingBack, 2, Act::RenameIn, "v4"}},
     "v4"},
    {"two_programs_land_before_the_exchange_back_one_after_the_other",
     {{CommitStep::BeforeTakingName, 1, Act::RenameIn, "v2"},
      {CommitStep::BeforeGivingBack, 1, Act::RenameIn, "a3"},
      {CommitStep::BeforeGivingBack, 1, Act::RenameIn, "b4"}},
     "b4"},
    {"the_song_removed_while_ours_holds_its_name",
     {{CommitStep::BeforeTakingName, 1, Act::RenameIn, "v2"},
      {CommitStep::BeforeGivingBack, 1, Act::RemoveSong}},
     "v2"},
    // A program that exchanges names finds at its own name what its exchange took from the song.
    {"a_version_exchanged_in_just_before_the_exchange",
     {{CommitStep::BeforeTakingName, 1, Act::ExchangeIn, "v2"}},
     "v2",
     "read"},
    {"a_version_exchanged_in_just_after_the_exchange",
     {{CommitStep::AfterTakingName, 1, Act::ExchangeIn, "v2"}},
     "v2",
     "read"},
    {"a_version_exchanged_in_just_after_the_exchange_then_its_name_removed",
     {{CommitStep::AfterTakingName, 1, Act::ExchangeIn, "v2"},
      {CommitStep::AfterTakingName, 1, Act::RemoveExchanged}},
     "v2"},
    {"one_renamed_in_before_the_exchange_another_exchanged_in_before_the_exchange_back",
     {{CommitStep::BeforeTakingName, 1, Act::RenameIn, "v2"},
      {CommitStep::BeforeGivingBack, 1, Act::ExchangeIn, "v3"}},
     "v3",
     "v2"},
};

INSTANTIATE_TEST_SUITE_P(Steps, ExchangeCommitInterleavingTest, ::testing::ValuesIn(kInterleavings),
                         [](const auto& row) { return std::string(row.param.name); });

// An entry another program puts at the copy's name before the copy takes the file's name.
struct Planted {
    const char* name;
    // Puts the entry at the copy's name; the test's folder, the outside folder.
    std::function<void(const std::filesystem::path&, const std::filesystem::path&)> plant;
};

class ExchangeCommitPlantedTest : public ExchangeCommitTest,
                                  public ::testing::WithParamInterface<Planted> {};

// The planted entry never takes the song's name, the song keeps the version that was there, and
// the commit is never reported as written; nothing outside is touched. Both commits: over the
// version read, and over whatever the name holds.
TEST_P(ExchangeCommitPlantedTest, neverTakesTheNameAndTheSongStays) {
    const auto outside = temp / "outside";
    std::filesystem::create_directories(outside);
    WriteBytes(outside / "kept.txt", "outside");
    for (const bool known : {true, false}) {
        SCOPED_TRACE(known ? "over the version read" : "over whatever the name holds");
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        WriteBytes(song, "read");
        const auto read = Read().first;
        auto replacement = StartOurs();
        const ScopedCommitStepHook hook([&](CommitStep step) {
            if (step == CommitStep::BeforeTakingName) {
                GetParam().plant(folder, outside);
            }
        });
        if (known) {
            EXPECT_THROW(replacement->Commit(read), fs::FileChangedFailure);
        } else {
            EXPECT_THROW(replacement->Commit(), fs::FileChangedFailure);
        }
        EXPECT_FALSE(replacement->Committed());
        EXPECT_TRUE(IsRegular(song));
        EXPECT_EQ(ReadBytes(song), "read");
    }
    EXPECT_EQ(ReadBytes(outside / "kept.txt"), "outside");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(outside),
                            std::filesystem::directory_iterator()),
              1);
}

void ExchangeIntoCopy(const std::filesystem::path& folder, const std::filesystem::path& entry) {
    const auto copy = folder / fs::kReplacementCopyName;
    ASSERT_EQ(::renameat2(AT_FDCWD, entry.c_str(), AT_FDCWD, copy.c_str(), RENAME_EXCHANGE), 0);
}

const Planted kPlanted[] = {
    {"a_FIFO_exchanged_with_the_copy",
     [](const auto& folder, const auto&) {
         ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
         ExchangeIntoCopy(folder, folder / "fifo");
     }},
    {"a_link_to_outside_exchanged_with_the_copy",
     [](const auto& folder, const auto& outside) {
         std::filesystem::create_symlink(outside / "kept.txt", folder / "link");
         ExchangeIntoCopy(folder, folder / "link");
     }},
    {"the_copy_removed_and_a_FIFO_renamed_to_its_name",
     [](const auto& folder, const auto&) {
         std::filesystem::remove(folder / fs::kReplacementCopyName);
         ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
         std::filesystem::rename(folder / "fifo", folder / fs::kReplacementCopyName);
     }},
};

INSTANTIATE_TEST_SUITE_P(Entries, ExchangeCommitPlantedTest, ::testing::ValuesIn(kPlanted),
                         [](const auto& row) { return std::string(row.param.name); });

// A program that exchanges the song's name with a file of its own at a step of the commit: its
// file holds the song's name, what the song held lies at its other name, the copy goes, and
// nothing is left at the copy's name.
TEST_F(ExchangeCommitTest, programExchangingNamesOfItsOwn_bothItsFilesStayAtItsNames) {
    const std::vector<std::pair<const char*, CommitStep>> steps = {
        {"before the copy takes the name", CommitStep::BeforeTakingName},
        {"after the copy took the name", CommitStep::AfterTakingName},
    };
    for (const auto& [when, at] : steps) {
        SCOPED_TRACE(when);
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        WriteBytes(song, "read");
        WriteBytes(folder / "other.mp3", "theirs");
        const auto read = Read().first;
        auto replacement = StartOurs();
        const ScopedCommitStepHook hook([&, at = at](CommitStep step) {
            if (step == at) {
                ASSERT_EQ(::renameat2(AT_FDCWD, song.c_str(), AT_FDCWD,
                                      (folder / "other.mp3").c_str(), RENAME_EXCHANGE),
                          0);
            }
        });
        EXPECT_THROW(replacement->Commit(read), fs::FileChangedFailure);
        EXPECT_EQ(Entries(), (std::vector<std::string>{"S.mp3", "other.mp3"}));
        // As its exchange left them had the copy never been made.
        EXPECT_EQ(ReadBytes(song), "theirs");
        EXPECT_EQ(ReadBytes(folder / "other.mp3"), "read");
    }
}

// Versions that land before every exchange back, more often than the commit exchanges: the newest
// is moved to a name of its own, which the failure names and no later clean-up removes.
TEST_F(ExchangeCommitTest, versionsLandingAtEveryExchange_newestKeptUnderAName) {
    WriteBytes(song, "read");
    const auto read = Read().first;
    auto replacement = StartOurs();
    int landed = 0;
    const ScopedCommitStepHook hook([&](CommitStep step) {
        if (step != CommitStep::AfterTakingName) {
            RenameIn("v" + std::to_string(++landed));
        }
    });
    std::string kept;
    try {
        replacement->Commit(read);
        ADD_FAILURE() << "reported written";
    } catch (const fs::FileChangedFailure& f) {
        kept = f.Kept();
    }
    ASSERT_EQ(kept, R"(\F00\.orvane-kept-1)");
    const auto newest = "v" + std::to_string(landed);
    EXPECT_EQ(ReadBytes(folder / ".orvane-kept-1"), newest);
    EXPECT_EQ(ReadBytes(song), "v" + std::to_string(landed - 1));
    EXPECT_EQ(Entries(), (std::vector<std::string>{".orvane-kept-1", "S.mp3"}));

    platform::fs::SetCommitStepHook(nullptr);
    fs::ReplaceProgramFile(R"(e:\F00\other.txt)", "next");
    EXPECT_EQ(ReadBytes(folder / ".orvane-kept-1"), newest);
}

// Three other programs rewrite the song as fast as they can while the song is replaced again and
// again: two rename a copy over it, one exchanges a copy with its name and removes what it took.
// Whenever they are held still, the song is the newest version they put in place (or what it held
// before, when they put none), or ours made from just that version; nothing is left beside it.
TEST_F(ExchangeCommitTest, otherProgramsRewritingAtOnce_songIsAlwaysTheNewestOrOursMadeFromIt) {
    constexpr int kReplacements = 400;
    using Writes = testsupport::OtherWriters::Writes;
    testsupport::OtherWriters others(
        song, {Writes::ByRename, Writes::ByRename, Writes::ByExchange},
        [](int id, long n) { return "w" + std::to_string(id) + ":" + std::to_string(n); });

    int ours = 0;
    int changed = 0;
    for (int i = 0; i < kReplacements && !HasFailure(); ++i) {
        const auto [read, bytes] = Read();
        fs::FileReplacement replacement(fs::OpenPlace(kSongPath));
        replacement.Write("ours(" + bytes + ")");
        try {
            replacement.Commit(read);
            ++ours;
        } catch (const fs::FileChangedFailure& f) {
            ++changed;
            EXPECT_EQ(f.Kept(), "");
        }
        others.Hold();
        // What the song held before ours, had ours never been written.
        const auto base = others.Base();
        const auto now = ReadBytes(song);
        EXPECT_TRUE(now == base || now == "ours(" + base + ")")
            << "replacement " << i << ": the song holds " << now << ", the newest is " << base;
        others.Checked(now);
        const auto left = Entries();
        EXPECT_EQ(std::count_if(left.begin(), left.end(),
                                [](const std::string& n) { return n.rfind(".orvane", 0) == 0; }),
                  0)
            << "replacement " << i;
        others.Release();
    }
    std::printf("%d replacements written, %d met another version; %ld versions put in place\n",
                ours, changed, others.Written());
}

} // namespace
