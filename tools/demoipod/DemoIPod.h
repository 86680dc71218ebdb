#pragma once
// The demo iPod: a music database of twenty songs and their files below
// iPod_Control/Music/F00..F03, and the Notes and Contacts folders. Most songs are songs of the
// stand-in lyrics service (tools/standin/data), one is known to no service, one is stored as
// an AAC file rather than an MP3.
#include "tools/demoipod/ITunesDBWriter.h"

#include <filesystem>
#include <vector>

namespace demoipod {

// The demo's songs in database order, locations included.
std::vector<DbSong> DemoSongs();

// Writes the demo iPod into root (made when missing). Song files and the database are each
// written whole under a temporary name first; existing notes and cards stay.
void MakeDemoIPod(const std::filesystem::path& root);

} // namespace demoipod
