#pragma once
// The MP3 files the tag benches write into and the plain copy their times are measured
// against. Any failure of the machine ends the bench with code 2.
#include "platform/UniqueFd.h"
#include "tags/FileRewrite.h"
#include "tags/clsID3V111Writer.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace bench {

inline constexpr std::int64_t kMiB = 1024 * 1024;

inline void WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const auto n = ::write(fd, data, size);
        if (n <= 0) {
            std::perror("write");
            std::exit(2);
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

// An MP3 of about totalBytes: the ID3v2.3 tag given, MPEG-like audio in blocks, and an
// ID3v1.1 block at the end. Built block by block, so the bench itself stays small.
inline void MakeSong(const std::filesystem::path& path, std::int64_t totalBytes,
                     const std::string& tag) {
    const platform::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
    if (!fd) {
        std::perror("open");
        std::exit(2);
    }
    WriteAll(fd.Get(), tag.data(), tag.size());
    std::vector<char> block(static_cast<std::size_t>(2 * kMiB));
    for (std::size_t i = 0; i < block.size(); ++i) {
        block[i] = static_cast<char>((i * 131 + 7) & 0xFF);
    }
    auto left = totalBytes - static_cast<std::int64_t>(tag.size()) - 128;
    while (left > 0) {
        const auto n = static_cast<std::size_t>(std::min<std::int64_t>(left, 2 * kMiB));
        WriteAll(fd.Get(), block.data(), n);
        left -= static_cast<std::int64_t>(n);
    }
    tags::clsID3V111Writer v1;
    v1.SetSongTitle("Song");
    v1.SetArtist("Artist");
    v1.SetTrack(3);
    v1.SetGenre(17);
    const auto v1Block = v1.BuildBlock();
    WriteAll(fd.Get(), v1Block.data(), v1Block.size());
}

// A plain copy in blocks of the rewrite's size, synced like the rewrite's copy.
inline void PlainCopy(const std::filesystem::path& from, const std::filesystem::path& to) {
    const platform::UniqueFd in(::open(from.c_str(), O_RDONLY));
    const platform::UniqueFd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
    if (!in || !out) {
        std::perror("open");
        std::exit(2);
    }
    std::vector<char> buffer(static_cast<std::size_t>(tags::kRewriteBlockSize));
    for (;;) {
        const auto n = ::read(in.Get(), buffer.data(), buffer.size());
        if (n < 0) {
            std::perror("read");
            std::exit(2);
        }
        if (n == 0) {
            break;
        }
        WriteAll(out.Get(), buffer.data(), static_cast<std::size_t>(n));
    }
    ::fsync(out.Get());
}

} // namespace bench
