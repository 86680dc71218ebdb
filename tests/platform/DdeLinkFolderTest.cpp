/*
 * Tests where link sockets are named and placed. SocketName folds the service and topic to lower
 * case and escapes them into one file name, and SocketPath joins that name onto the link folder,
 * refusing empty or overlong names. LinkFolder chooses the folder from the setting,
 * XDG_RUNTIME_DIR or /tmp. MakePrivateFolder, IsPrivateFolder and CheckFolder accept only a folder
 * owned by the current user with mode 0700, and they refuse any unsafe one with a message naming
 * the problem, leaving it unchanged.
 */
#include "DdeTestSupport.h"

#include "platform/Failure.h"
#include "platform/config/Config.h"
#include "support/ScopedEnv.h"
#include "support/ScopedPlatform.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace dde = platform::dde;
namespace fs = std::filesystem;

namespace {
// lstat reports a symbolic link's own mode rather than its target's; masking with 07777 keeps the
// permission and special bits for octal comparison, and a failed lstat leaves st zeroed, giving 0.
mode_t ModeOf(const fs::path& p) {
    struct stat st {};
    ::lstat(p.c_str(), &st);
    return st.st_mode & 07777;
}
} // namespace

TEST(DdeSocketName, namesDifferingInCase_giveOneSocket) {
    // Case folding sends "QUARNEL"/"orvaneLinkfrm" and "Quarnel"/"orvaneLinkfrm" to the same
    // socket, with the two parts joined by a dot.
    EXPECT_EQ(dde::SocketName("Quarnel", "orvaneLinkFrm"),
              dde::SocketName("QUARNEL", "orvaneLinkfrm"));
    EXPECT_EQ(dde::SocketName("Quarnel", "orvaneLinkfrm"), "quarnel.orvanelinkfrm");
    EXPECT_NE(dde::SocketName("Quarnel", "orvaneLinkfrm"), dde::SocketName("Quarnel", "other"));
}

TEST(DdeSocketName, separatorsAndDots_areEscapedSoNoNameLeavesTheFolder) {
    const auto name = dde::SocketName("../a/b", "..");
    EXPECT_EQ(name.find('/'), std::string::npos);
    // The result neither contains "/" nor starts with "..", so joining it onto the link folder
    // cannot climb out of that folder.
    EXPECT_NE(name.rfind("..", 0), 0u);
    // The join cannot be faked from inside a name.
    EXPECT_NE(dde::SocketName("a.b", "c"), dde::SocketName("a", "b.c"));
}

TEST(DdeSocketName, emptyOrOverlongName_isRefused) {
    testsupport::TempDir temp;
    // With linkFolder /tmp/x the valid pair gives /tmp/x/quarnel.orvanelinkfrm, while a
    // 200-character topic is refused, since socket paths have a short length limit.
    const testsupport::ScopedPlatform scope{temp.Path(), {.linkFolder = "/tmp/x"}};
    EXPECT_THROW(dde::SocketPath("", "topic"), platform::Failure);
    EXPECT_THROW(dde::SocketPath("Quarnel", ""), platform::Failure);
    EXPECT_THROW(dde::SocketPath("Quarnel", std::string(200, 't')), platform::Failure);
    EXPECT_EQ(dde::SocketPath("Quarnel", "orvaneLinkfrm"),
              fs::path("/tmp/x/quarnel.orvanelinkfrm"));
}

TEST(DdeLinkFolder, default_followsSettingThenRuntimeFolderThenTmp) {
    testsupport::TempDir temp;
    // No folder set for the channel: it takes its default.
    const testsupport::ScopedPlatform scope{temp.Path(), {.linkFolder = fs::path()}};
    // With XDG_RUNTIME_DIR set, the folder is orvane-dde inside it; without it, the folder is
    // /tmp/orvane-dde- plus the effective user id, and a LinkFolder setting then replaces that
    // fallback.
    testsupport::ScopedEnv runtime{"XDG_RUNTIME_DIR", "/run/user/4242"};
    EXPECT_EQ(dde::LinkFolder(), fs::path("/run/user/4242/orvane-dde"));
    runtime.Unset();
    EXPECT_EQ(dde::LinkFolder(), fs::path("/tmp/orvane-dde-" + std::to_string(::geteuid())));
    platform::Config::Instance().Set("LinkFolder", "/somewhere/links");
    EXPECT_EQ(dde::LinkFolder(), fs::path("/somewhere/links"));
}

TEST(DdeLinkFolder, missingFolder_isMadePrivate) {
    testsupport::TempDir temp;
    const auto folder = temp / "a" / "links";
    // The missing parent a is made as well, the final folder gets mode 0700, and calling again on
    // that folder does not throw.
    dde::MakePrivateFolder(folder);
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(ModeOf(folder), 0700u);
    EXPECT_TRUE(dde::IsPrivateFolder(folder));
    EXPECT_NO_THROW(dde::MakePrivateFolder(folder)); // an existing private folder is taken
}

// make builds the unsafe thing at the folder path, using the scratch path as a link target;
// problem is the exact text expected both from CheckFolder and inside the Failure description.
struct UnsafeFolderCase {
    const char* name;
    std::function<void(const fs::path&, const fs::path&)> make; // (folder, scratch)
    bool needsRoot;
    std::string problem; // what the user is told is wrong with it
};

class DdeUnsafeFolder : public ::testing::TestWithParam<UnsafeFolderCase> {};

TEST_P(DdeUnsafeFolder, unsafeFolder_isRefusedAndLeftAsItIs) {
    // Handing the folder to another user needs chown rights, so that case is skipped unless the
    // test runs as root.
    if (GetParam().needsRoot && ::geteuid() != 0) {
        GTEST_SKIP() << "needs root to give the folder to another user";
    }
    testsupport::TempDir temp;
    const auto folder = temp / "links";
    GetParam().make(folder, temp / "scratch");
    // The mode is recorded before the checks, so the last line can prove that the refusal changed
    // nothing.
    const auto before = ModeOf(folder);
    EXPECT_FALSE(dde::IsPrivateFolder(folder));
    const auto check = dde::CheckFolder(folder);
    EXPECT_EQ(check.state, dde::FolderCheck::State::Unusable);
    EXPECT_EQ(check.problem, GetParam().problem);
    try {
        dde::MakePrivateFolder(folder);
        // Reaching this line means an unsafe folder was accepted; the catch compares the full text
        // the user is shown.
        ADD_FAILURE() << "an unsafe folder was taken";
    } catch (const platform::Failure& e) {
        EXPECT_EQ(std::string(e.Description()),
                  "The link folder " + folder.string() + " cannot be used: " + GetParam().problem +
                      ". Clicked links cannot be handed over until it is removed or made private "
                      "to you (your own folder with mode 0700).");
    }
    EXPECT_EQ(ModeOf(folder), before);
}

// Cases: modes 0755 and 0710 (any group or other bit is refused), a symbolic link even to a 0700
// folder, a plain file, and a 0700 folder owned by user id 65534.
INSTANTIATE_TEST_SUITE_P(
    Cases, DdeUnsafeFolder,
    ::testing::Values(
        UnsafeFolderCase{"openToGroupAndOthers",
                         [](const fs::path& f, const fs::path&) {
                             fs::create_directory(f);
                             ::chmod(f.c_str(), 0755);
                         },
                         false, "other users may use it (its mode is 0755, not 0700)"},
        UnsafeFolderCase{"groupMayEnter",
                         [](const fs::path& f, const fs::path&) {
                             fs::create_directory(f);
                             ::chmod(f.c_str(), 0710);
                         },
                         false, "other users may use it (its mode is 0710, not 0700)"},
        UnsafeFolderCase{"symbolicLinkToPrivateFolder",
                         [](const fs::path& f, const fs::path& scratch) {
                             fs::create_directory(scratch);
                             ::chmod(scratch.c_str(), 0700);
                             // The link's target is private, so only the symbolic-link check can
                             // refuse it.
                             fs::create_directory_symlink(scratch, f);
                         },
                         false, "it is a symbolic link, not a folder"},
        UnsafeFolderCase{"plainFile",
                         [](const fs::path& f, const fs::path&) { testsupport::WriteBytes(f, ""); },
                         false, "it is a file, not a folder"},
        UnsafeFolderCase{"otherOwner",
                         [](const fs::path& f, const fs::path&) {
                             fs::create_directory(f);
                             ::chmod(f.c_str(), 0700);
                             (void)::chown(f.c_str(), 65534, 65534);
                         },
                         true, "it belongs to another user (nobody, user id 65534)"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });
