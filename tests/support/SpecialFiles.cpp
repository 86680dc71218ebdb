/*
 * Makes a FIFO, a Unix socket bound to a path, or a character device at a given path, and gives
 * each kind a name for test messages. MakeSpecial reports success as a bool. On failure, errno
 * comes from the call that failed, or is ENAMETOOLONG when the path does not fit a socket address.
 */
#include "support/SpecialFiles.h"

#include "platform/UniqueFd.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>

namespace testsupport {

const char* SpecialName(Special kind) {
    switch (kind) {
    case Special::Fifo:
        return "FIFO";
    case Special::Socket:
        return "socket";
    case Special::Device:
        return "device (the numbers of /dev/null)";
    }
    // Reached only when kind holds a value outside the three enumerators; the empty string keeps
    // the result non-null.
    return "";
}

bool MakeSpecial(Special kind, const std::filesystem::path& path) {
    switch (kind) {
    case Special::Fifo:
        return ::mkfifo(path.c_str(), 0644) == 0;
    case Special::Socket: {
        // The socket's name stays after the socket is closed.
        const platform::UniqueFd s(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string p = path.string();
        // sun_path must also hold the terminating NUL, which the zeroed address supplies, so a
        // path of exactly sizeof sun_path bytes is refused.
        if (!s || p.size() >= sizeof address.sun_path) {
            // If socket() failed, its own errno is kept; only an over-long path sets ENAMETOOLONG.
            errno = s ? ENAMETOOLONG : errno;
            return false;
        }
        std::copy(p.begin(), p.end(), address.sun_path);
        return ::bind(s.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    case Special::Device:
        return ::mknod(path.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;
    }
    return false;
}

} // namespace testsupport
