// The test whether the file on the iPod is still the one read, and the sort of song lists.
#include "ipoddb/DbFileReader.h"
#include "ipoddb/clsITunesDB.h"
#include "platform/Failure.h"
#include "platform/fs/FileSystem.h"
#include "settings/settings.h"

namespace ipoddb {

bool clsITunesDB::VerifyDBUnchanged() {
    // The stored copy of the iPod drive.
    const std::string path =
        settings::SettingsWindow().ipodlocationbackup.Text() + "\\ipod_control\\itunes\\itunesdb";
    const auto master = playlistArray_.Size() > 0 ? playlistArray_.At(0) : nullptr;
    if (!master) {
        return false; // nothing was read
    }
    try {
        platform::fs::File file(path, platform::fs::File::Mode::Read);
        DbFileReader in(file);
        const bool same = in.Length() == dbFileLength_ &&
                          in.TagIs(std::int64_t{songListEndPos_} - 1, "mhsd") &&
                          in.TagIs(std::int64_t{master->iTunesDBOffset} - 1, "mhyp");
        file.Close();
        return same;
    } catch (const platform::Failure&) {
        return false;
    }
}

void clsITunesDB::SortCollection(std::vector<std::int32_t>& values) {
    std::vector<std::int32_t> sorted = values;
    const std::size_t n = sorted.size();
    // Gaps 1, 4, 13, 40, ...: start with the last one not above n.
    std::size_t gap = 1;
    while (gap * 3 + 1 <= n) {
        gap = gap * 3 + 1;
    }
    for (;; gap /= 3) {
        for (std::size_t i = gap; i < n; ++i) {
            const std::int32_t value = sorted[i];
            std::size_t j = i;
            while (j >= gap && sorted[j - gap] > value) {
                sorted[j] = sorted[j - gap];
                j -= gap;
            }
            sorted[j] = value;
        }
        if (gap == 1) {
            break;
        }
    }
    values = std::move(sorted);
}

} // namespace ipoddb
