#include "platform/Failure.h"

#include <cerrno>

namespace platform {

Failure FailureFromErrno(int err, const std::string& path) {
    switch (err) {
    case ENOENT:
        return Failure("File not found: " + path, failures::kFileNotFound);
    case ENOTDIR:
        return Failure("Path not found: " + path, failures::kPathNotFound);
    case EACCES:
    case EPERM:
    case EROFS:
        return Failure("Permission denied: " + path, failures::kPermissionDenied);
    case ENOSPC:
    case EDQUOT:
        return Failure("Disk full: " + path, failures::kDiskFull);
    case EISDIR:
        return Failure("Path/File access error: " + path, failures::kPathFileAccess);
    case EIO:
    case ENODEV:
    case ENXIO:
        return Failure("Device unavailable: " + path, failures::kDeviceUnavailable);
    default:
        return Failure("Path/File access error: " + path, failures::kPathFileAccess);
    }
}

} // namespace platform
