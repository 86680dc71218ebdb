// Every writer of the program on a disk that fills up part-way: the write is reported as
// failed, the file keeps its old content to the byte and no copy is left in its folder.
#include "IPodFoldersFixture.h"
#include "support/FullDisk.h"

#include "mainwindow/IPodFolders.h"
#include "mainwindow/LyricsCard.h"
#include "mainwindow/LyricsNote.h"
#include "platform/config/Config.h"
#include "platform/fs/FileReplacement.h"
#include "platform/registry/Registry.h"
#include "settings/save.h"
#include "settings/settings.h"
#include "tags/FileRewrite.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::ReadBytes;

class WritersOnFullDisk : public testsupport::IPodFoldersTest {};

struct Writer {
    const char* name;
    fs::path file;
    // Writes content that differs for every version; true when the write was reported failed.
    std::function<bool(int version)> write;
};

// True only when write throws platform::Failure; returning normally gives false, and any other
// exception leaves this function and fails the test.
template <class Write> bool FailureThrown(Write write) {
    try {
        write();
        return false;
    } catch (const platform::Failure&) {
        return true;
    }
}

TEST_F(WritersOnFullDisk, everyWriter_reportsFailureKeepsOldFileAndLeavesNoCopy) {
    using namespace mainwindow;
    // Both lyrics folders for Artist are made before any disk is filled, so the note and card
    // writers only add a file.
    EnsureLyricsFolder(settings::DeliveryTarget::Notes, "Artist", "82983");
    EnsureLyricsFolder(settings::DeliveryTarget::Contacts, "Artist", "82983");
    const fs::path song = ipod / "iPod_Control" / "Music" / "F00" / "song.mp3";
    fs::create_directories(song.parent_path());
    // 5000 bytes of 'a'; the rewrite below writes 5000 bytes of a character that depends on the
    // version, so version 0 leaves the content as it is and the later versions change it.
    testsupport::WriteBytes(song, std::string(5000, 'a'));
    const fs::path registry = temp / "config" / "registry";
    // The registry store is pointed at a file under temp, so the test can compare that file's
    // bytes.
    platform::Config::Instance().Set("Registry", registry.string());
    auto& settingsWindow = settings::SettingsWindow();

    const std::vector<Writer> writers = {
        {"note", NotesRoot() / "Artist" / "Song.txt",
         [](int v) {
             return FailureThrown(
                 [&] { WriteLyricsNote("Artist", "Song", "lyrics " + std::to_string(v), false); });
         }},
        {"card", ContactsRoot() / "Artist" / "Song.vcf",
         [](int v) {
             return FailureThrown([&] {
                 WriteLyricsCard("Artist", "Song",
                                 SplitIntoCardParts("lyrics " + std::to_string(v)));
             });
         }},
        {"form-state file", programFolder / "settings.set",
         [&](int v) {
             settingsWindow.ipodlocationbackup.SetText("v" + std::to_string(v));
             const auto boxes = dialogs.Count();
             dialogs.Then(platform::MsgResult::Abort);
             settings::SaveFormState(settingsWindow);
             return dialogs.Count() > boxes;
         }},
        {"MP3 rewrite", song,
         [&](int v) {
             return FailureThrown([&] {
                 tags::FileRewrite rewrite(song.string(), ".mp3");
                 rewrite.Write(std::string(5000, static_cast<char>('a' + v)));
                 rewrite.Commit();
             });
         }},
        {"registry store", registry,
         [](int v) {
             using namespace platform::registry;
             // Either step failing counts as the reported failure; creating the key may already
             // need to write.
             Key key;
             return RegCreateKey(HKEY_CURRENT_USER, "SOFTWARE\\Orvane Test", key) !=
                        Result::Success ||
                    RegSetValueEx(key, "value", std::to_string(v)) != Result::Success;
         }},
    };
    for (const auto& w : writers) {
        SCOPED_TRACE(w.name);
        // Version 0 is written first with room to spare, so before holds content this writer
        // produced itself.
        ASSERT_FALSE(w.write(0)); // on a disk with room
        dialogs.Clear();
        const std::string before = ReadBytes(w.file);
        // Three fill points, so the disk runs out at the very first byte, after one byte, or
        // part-way through the write.
        for (const std::int64_t fits : {0, 1, 40}) {
            SCOPED_TRACE(fits);
            const testsupport::ScopedFullDisk fullDisk(fits);
            // Version fits+1 is never 0, so a write that got through would change the file and
            // break the next check.
            EXPECT_TRUE(w.write(static_cast<int>(fits) + 1));
            EXPECT_TRUE(ReadBytes(w.file) == before);
            // No replacement copy may remain beside the file after a failed write.
            EXPECT_FALSE(fs::exists(w.file.parent_path() / platform::fs::kReplacementCopyName));
        }
    }
}

} // namespace
