#pragma once
// The drive map: which folder each drive letter stands for.
//
// From the setting Drives ("e:=/media/me/IPOD;g:=/tmp/x") when it is set; otherwise c: is /
// and each volume mounted under /media, /run/media or /mnt gets the next letter from d:,
// in sorted order of the mount points.
#include <filesystem>
#include <string>
#include <vector>

namespace platform::fs {

struct DriveEntry {
    std::string drive; // letter and colon, lower case: "e:"
    std::filesystem::path folder;
};

std::vector<DriveEntry> ListDrives();
// Parses a Drives setting; entries that are not "x:=folder" are passed over.
std::vector<DriveEntry> ParseDriveSetting(const std::string& setting);
// The folder of a drive letter ("E:", "e:", "e:\..."), or empty when it is not mapped.
std::filesystem::path DriveFolder(const std::string& drive);

} // namespace platform::fs
