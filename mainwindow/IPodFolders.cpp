/*
 * Tests for the iPod, builds lyrics paths and makes lyrics folders on it. Paths are the lyrics
 * root of the Notes or Contacts target, then an artist folder and a file from names cleaned by
 * MakeSafeFileName. EnsureLyricsFolder checks each folder in order: it refuses a link, then
 * refuses anything that is not a folder, and only then makes the folder. The root goes first and
 * the artist's folder below it after.
 */
#include "mainwindow/IPodFolders.h"

#include "mainwindow/FolderInTheWay.h"
#include "platform/Failure.h"
#include "platform/forms/Dialogs.h"
#include "platform/fs/FileSystem.h"
#include "settings/IPodDrive.h"

#include <cctype>
#include <string_view>

namespace mainwindow {
namespace {

constexpr std::string_view kNotFoundText =
    "Your iPod could not be detected. Please make sure that you have entered the correct drive "
    "letter and that it is connected properly to your computer. Message code ";

constexpr std::string_view kNotesNotice =
    "Orvane has detected that there is not a lyrics folder on your iPod. We will create one for "
    "you in the Notes section of your iPod now. Message code: ";

constexpr std::string_view kContactsNotice =
    "Orvane has detected that there is not a lyrics folder on your iPod. We will create one for "
    "you in the Contacts section of your iPod now. Message code: ";

// Only Notes and Contacts are targets; any other fails with InvalidProcedureCall naming the
// target's text, and the function relies on Fail never returning.
bool IsNotes(settings::DeliveryTarget target) {
    if (target == settings::DeliveryTarget::Notes) {
        return true;
    }
    if (target == settings::DeliveryTarget::Contacts) {
        return false;
    }
    platform::Fail(platform::FailureKind::InvalidProcedureCall,
                   "lyrics target \"" + std::string(settings::DeliveryTargetText(target)) + "\"");
}

bool IsForbiddenInName(char c) {
    switch (c) {
    case '\\':
    case '/':
    case ':':
    case '*':
    case '?':
    case '"':
    case '<':
    case '>':
    case '|':
        return true;
    default:
        // Bytes of 128 and above are kept because of the unsigned cast, so UTF-8 letters pass
        // through unchanged.
        return static_cast<unsigned char>(c) < 32;
    }
}

} // namespace

bool IsIPodConnected(const std::string& messageCode) {
    try {
        if (IPodFileExists(IPodPresenceFile)) {
            return true;
        }
    } catch (const platform::Failure& link) {
        // A link in place of the database or a folder above it: the iPod is not used.
        platform::MsgBox(link.Description(), platform::MsgButtons::OK, platform::MsgIcon::Critical,
                         "");
        return false;
    }
    platform::MsgBox(std::string(kNotFoundText) + messageCode, platform::MsgButtons::OK,
                     platform::MsgIcon::Critical, "No iPod found");
    return false;
}

std::string MakeSafeFileName(const std::string& name) {
    std::string safe;
    safe.reserve(name.size());
    for (const char c : name) {
        if (!IsForbiddenInName(c)) {
            safe += c;
        }
    }
    // Windows drops trailing blanks and dots; a name of dots alone so becomes empty.
    const auto last = safe.find_last_not_of(" .");
    // For example, "AC/DC." becomes "ACDC", and ".." has no character left but dots, so find gives
    // npos and the whole name is erased.
    safe.erase(last == std::string::npos ? 0 : last + 1);
    return safe;
}

std::string LyricsRoot(settings::DeliveryTarget target) {
    return IPodPath(IsNotes(target) ? NotesLyricsRoot : ContactsLyricsRoot);
}

std::string ArtistFolder(settings::DeliveryTarget target, const std::string& artist) {
    const std::string root = LyricsRoot(target);
    const std::string safeArtist = MakeSafeFileName(artist);
    // An artist whose safe name is empty puts its lyrics directly in the root.
    return safeArtist.empty() ? root : root + safeArtist + "\\";
}

std::string LyricsFilePath(settings::DeliveryTarget target, const std::string& artist,
                           const std::string& title, const std::string& extension) {
    return ArtistFolder(target, artist) + MakeSafeFileName(title) + extension;
}

void EnsureLyricsFolder(settings::DeliveryTarget target, const std::string& artist,
                        const std::string& messageCode) {
    const bool notes = IsNotes(target);
    const std::string root = LyricsRoot(target);
    // The link check comes before FolderExists so that a link to a folder is not taken as the
    // folder itself.
    platform::fs::RequireNoLink(root);
    if (!platform::fs::FolderExists(root)) {
        // Refusing comes before the notice so that no notice is shown for a folder that cannot be
        // made.
        RefuseNonFolderAt(root);
        platform::MsgBox(std::string(notes ? kNotesNotice : kContactsNotice) + messageCode,
                         platform::MsgButtons::OK, platform::MsgIcon::Information, "");
        platform::fs::MakeFolder(root);
    }
    const std::string safeArtist = MakeSafeFileName(artist);
    if (safeArtist.empty()) {
        return;
    }
    // The same folder that ArtistFolder names, without its closing backslash.
    const std::string folder = root + safeArtist;
    platform::fs::RequireNoLink(folder);
    if (!platform::fs::FolderExists(folder)) {
        RefuseNonFolderAt(folder);
        platform::fs::MakeFolder(folder);
    }
}

} // namespace mainwindow
