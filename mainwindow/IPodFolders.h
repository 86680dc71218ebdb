#pragma once
// Where lyrics live on the iPod: the presence test, the lyrics folders below the Notes and
// Contacts folders, and the safe names that artists and titles take as folder and file names.
//
// Every iPod path is the iPod drive of the settings window ("e:"), read anew at each use,
// followed by a path that starts with a backslash ("\notes\Lyrics\").
#include "settings/DeliveryTarget.h"
#include "settings/IPodDrive.h"

#include <string>

namespace mainwindow {

// The closing line of every note and card, and of the lyrics handed to the tag form.
inline constexpr const char* LyricsDisclaimer =
    "Lyrics downloaded from the web using Orvane. Lyrics are copyright of their authors unless "
    "otherwise expressed. Orvane simply acts as a search engine and is not responsible for the "
    "content in these lyrics.";

// Paths below the iPod drive.
inline constexpr const char* IPodPresenceFile = "\\iPod_Control\\iTunes\\iTunesDB";
inline constexpr const char* NotesFolder = "\\notes\\";
inline constexpr const char* ContactsFolder = "\\contacts\\";
inline constexpr const char* NotesLyricsRoot = "\\notes\\Lyrics\\";
inline constexpr const char* ContactsLyricsRoot = "\\contacts\\lyrics\\";

// The iPod drive and the paths below it (settings/IPodDrive.h).
using settings::IPodDrive;
using settings::IPodFileExists;
using settings::IPodFolderExists;
using settings::IPodPath;

// True when the iPod's music database is there. Otherwise shows the critical box
// "No iPod found" ending in the caller's message code, and returns false; a link in place of
// the database (or of a folder above it) shows a critical box with that failure's description
// instead.
bool IsIPodConnected(const std::string& messageCode);

// An artist or a title as a folder or file name: the characters \ / : * ? " < > | and the
// control characters are removed, then trailing blanks and dots. The result never names a
// parent or the folder itself ("." and ".." become empty) and never holds a separator.
std::string MakeSafeFileName(const std::string& name);

// The lyrics root of a target (Notes or Contacts), drive included:
// "e:\notes\Lyrics\" or "e:\contacts\lyrics\". Throws platform::Failure for another target.
std::string LyricsRoot(settings::DeliveryTarget target);
// The artist's folder below the lyrics root ("e:\notes\Lyrics\Artist\"), or the root itself
// when the artist's safe name is empty.
std::string ArtistFolder(settings::DeliveryTarget target, const std::string& artist);
// The file of one song: the artist's folder, the title's safe name and the extension
// (".txt", ".vcf").
std::string LyricsFilePath(settings::DeliveryTarget target, const std::string& artist,
                           const std::string& title, const std::string& extension);

// Makes the target's lyrics root when it is missing (after an information notice that ends in
// messageCode) and the artist's folder when it is missing (silently). The caller has already
// found the target's Notes or Contacts folder. Throws platform::Failure when a folder cannot
// be made, when the lyrics root or the artist's folder is a link, and, before any notice, when
// something that is not a folder lies in the place of either (FolderInTheWay.h).
void EnsureLyricsFolder(settings::DeliveryTarget target, const std::string& artist,
                        const std::string& messageCode);

} // namespace mainwindow
