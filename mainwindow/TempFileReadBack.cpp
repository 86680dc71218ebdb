#include "mainwindow/TempFileReadBack.h"

#include "platform/UniqueFd.h"
#include "platform/text/CodePage.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace mainwindow {
namespace {

std::string TemporaryFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    return folder;
}

// An open descriptor on a fresh file that no longer has a name: created by mkostemp (which
// never opens an existing file) and unlinked at once, so nothing is left behind whatever
// happens later in the call.
class AnonymousTempFile {
public:
    AnonymousTempFile() {
        std::string name = TemporaryFolder() + "/orvane-search-XXXXXX";
        fd_.Reset(::mkostemp(name.data(), O_CLOEXEC));
        if (fd_ && ::unlink(name.c_str()) != 0) {
            fd_.Reset();
        }
    }

    bool IsOpen() const { return fd_.Valid(); }

    bool WriteAll(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t n = ::write(fd_.Get(), bytes.data(), bytes.size());
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                return false;
            }
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }

    // Reads the file from its start: exactly size bytes (what was written) or a failure.
    bool ReadAll(std::string& out, std::size_t size) {
        if (::lseek(fd_.Get(), 0, SEEK_SET) != 0) {
            return false;
        }
        out.assign(size, '\0');
        std::size_t got = 0;
        while (got < size) {
            const ssize_t n = ::read(fd_.Get(), out.data() + got, size - got);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                return false;
            }
            got += static_cast<std::size_t>(n);
        }
        return true;
    }

private:
    platform::UniqueFd fd_;
};

bool IsLineEnd(char c) {
    return c == '\r' || c == '\n';
}

} // namespace

std::string JoinItems(std::string_view bytes) {
    std::string joined;
    joined.reserve(bytes.size());
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    while (i < n) {
        // One item: leading blanks skipped, then a quoted part or plain characters.
        while (i < n && bytes[i] == ' ') {
            ++i;
        }
        if (i < n && bytes[i] == '"') {
            const std::size_t close = bytes.find('"', i + 1);
            const std::size_t end = close == std::string_view::npos ? n : close;
            joined.append(bytes.substr(i + 1, end - i - 1));
            i = close == std::string_view::npos ? n : close + 1;
        }
        while (i < n && bytes[i] != ',' && !IsLineEnd(bytes[i])) {
            joined += bytes[i++];
        }
        // The separator belongs to no item; CR LF is one line end.
        if (i < n) {
            const bool crlf = bytes[i] == '\r' && i + 1 < n && bytes[i + 1] == '\n';
            i += crlf ? 2 : 1;
        }
    }
    return joined;
}

std::string ReadBackThroughTempFile(std::string_view text) {
    const std::string bytes = platform::text::ToAnsi(text);
    AnonymousTempFile file;
    if (!file.IsOpen() || !file.WriteAll(bytes)) {
        return {};
    }
    std::string readBack;
    if (!file.ReadAll(readBack, bytes.size())) {
        return {};
    }
    return platform::text::FromAnsi(JoinItems(readBack));
}

} // namespace mainwindow
