#pragma once
// What the benches need around their runs: a folder of their own for the files they make,
// and the peak memory of the process.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>

namespace bench {

// A new folder <temp>/<prefix>-XXXXXX readable by this user only; empty (the reason printed)
// when it cannot be made. The bench removes it at its end.
inline std::filesystem::path MakeTempFolder(const char* prefix) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return {};
    }
    return pattern;
}

// The process's peak resident memory so far, in KiB and in MiB.
inline long PeakRssKiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}
inline double PeakMiB() {
    return static_cast<double>(PeakRssKiB()) / 1024.0;
}

} // namespace bench
