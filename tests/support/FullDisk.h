#pragma once
// A disk that fills up: while an object of this class lives, every file replacement (notes,
// cards, form-state files, MP3 rewrites, the registry store) fails, as on a full disk, at the
// write that would take its copy past the given number of bytes.
#include <cstdint>

namespace testsupport {

class ScopedFullDisk {
public:
    explicit ScopedFullDisk(std::int64_t bytesThatFit);
    ~ScopedFullDisk();
    ScopedFullDisk(const ScopedFullDisk&) = delete;
    ScopedFullDisk& operator=(const ScopedFullDisk&) = delete;
};

} // namespace testsupport
