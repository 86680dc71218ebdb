/*
 * Builds the map from drive letters to folders. ListDrives takes the Drives setting through
 * ParseDriveSetting when it is set and non-empty; otherwise it maps c: to / and gives d: onward to
 * mount points read from /proc/mounts under /media/, /run/media/ or /mnt/. DriveFolder builds the
 * whole map again on each call and picks the entry whose letter matches.
 */
#include "platform/fs/Drives.h"

#include "platform/config/Config.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace platform::fs {
namespace {

// Mount points in /proc/mounts are written with octal escapes for blanks and the like.
std::string Unescape(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // An escape is a backslash and three octal digits ("\040" is a blank); only the first
        // digit is checked here.
        if (s[i] == '\\' && i + 3 < s.size() &&
            std::isdigit(static_cast<unsigned char>(s[i + 1]))) {
            out += static_cast<char>(std::stoi(s.substr(i + 1, 3), nullptr, 8));
            // Skips the three digits; the loop's own increment passes the last one.
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

std::vector<std::filesystem::path> MountedVolumes() {
    std::vector<std::filesystem::path> found;
    std::ifstream in("/proc/mounts");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string device;
        std::string point;
        fields >> device >> point;
        point = Unescape(point);
        for (const char* root : {"/media/", "/run/media/", "/mnt/"}) {
            if (point.rfind(root, 0) == 0) {
                found.emplace_back(point);
            }
        }
    }
    // Sorting and then removing duplicates makes letters follow mount point order, and a point
    // mounted twice gets one letter.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

} // namespace

std::vector<DriveEntry> ParseDriveSetting(const std::string& setting) {
    std::vector<DriveEntry> drives;
    std::istringstream in(setting);
    std::string item;
    while (std::getline(in, item, ';')) {
        const auto eq = item.find('=');
        // Only "x:=folder" items pass: '=' at index 2, a letter, a colon, and a non-empty folder;
        // "e:=" is skipped.
        if (eq != 2 || item[1] != ':' || !std::isalpha(static_cast<unsigned char>(item[0])) ||
            eq + 1 >= item.size()) {
            continue;
        }
        const std::string drive{
            static_cast<char>(std::tolower(static_cast<unsigned char>(item[0]))), ':'};
        // The first item for a letter wins: "e:=/a;E:=/b" keeps /a.
        const bool taken = std::any_of(drives.begin(), drives.end(),
                                       [&](const DriveEntry& d) { return d.drive == drive; });
        if (!taken) {
            drives.push_back({drive, std::filesystem::path(item.substr(eq + 1))});
        }
    }
    std::sort(drives.begin(), drives.end(),
              [](const DriveEntry& a, const DriveEntry& b) { return a.drive < b.drive; });
    return drives;
}

std::vector<DriveEntry> ListDrives() {
    if (const auto setting = Config::Instance().Get(keys::kDrives); setting && !setting->empty()) {
        return ParseDriveSetting(*setting);
    }
    std::vector<DriveEntry> drives{{"c:", "/"}};
    char letter = 'd';
    for (const auto& volume : MountedVolumes()) {
        // Letters d: to z: cover at most 23 volumes; the rest get none.
        if (letter > 'z') {
            break;
        }
        drives.push_back({std::string{letter, ':'}, volume});
        ++letter;
    }
    return drives;
}

std::filesystem::path DriveFolder(const std::string& drive) {
    if (drive.size() < 2 || drive[1] != ':') {
        return {};
    }
    // "E:\music" gives 'e'; the letters in the map are lower case.
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(drive[0])));
    for (const auto& d : ListDrives()) {
        if (d.drive[0] == letter) {
            return d.folder;
        }
    }
    return {};
}

} // namespace platform::fs
