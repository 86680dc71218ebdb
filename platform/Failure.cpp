/*
 * Maps every FailureKind to its number and description through the single switch in Entry.
 * FailureNumber, FailureDescription and the Failure constructor all read from it, so a failure's
 * message and number always come from the same entry. FailureFromErrno turns an errno value from a
 * failed system call into a Failure naming the path.
 */
#include "platform/Failure.h"

#include <cerrno>

namespace platform {

namespace {

struct FailureEntry {
    int number;
    const char* description;
};

// Every enumerator has a case; the return after the switch only answers a value outside the
// enumeration, such as one cast from an int, with number 5.
FailureEntry Entry(FailureKind kind) noexcept {
    switch (kind) {
    case FailureKind::InvalidProcedureCall:
        return {5, "Invalid procedure call or argument"};
    case FailureKind::Overflow:
        return {6, "Overflow"};
    case FailureKind::SubscriptOutOfRange:
        return {9, "Subscript out of range"};
    case FailureKind::TypeMismatch:
        return {13, "Type mismatch"};
    case FailureKind::BadFileNameOrNumber:
        return {52, "Bad file name or number"};
    case FailureKind::FileNotFound:
        // The file and path kinds take their numbers from the failures constants, so callers that
        // compare numbers see the same values that are raised here.
        return {failures::kFileNotFound, "File not found"};
    case FailureKind::FileAlreadyOpen:
        return {failures::kFileAlreadyOpen, "File already open"};
    case FailureKind::DiskFull:
        return {failures::kDiskFull, "Disk full"};
    case FailureKind::InputPastEnd:
        return {failures::kInputPastEnd, "Input past end of file"};
    case FailureKind::DeviceUnavailable:
        return {failures::kDeviceUnavailable, "Device unavailable"};
    case FailureKind::PermissionDenied:
        return {failures::kPermissionDenied, "Permission denied"};
    case FailureKind::PathFileAccess:
        return {failures::kPathFileAccess, "Path/File access error"};
    case FailureKind::PathNotFound:
        return {failures::kPathNotFound, "Path not found"};
    case FailureKind::LinkOnIPod:
        return {failures::kLinkOnIPod, "a link on the iPod"};
    case FailureKind::NotRegularFile:
        return {failures::kNotRegularFile, "not a regular file"};
    case FailureKind::ObjectNotSet:
        return {91, "Object variable or With block variable not set"};
    case FailureKind::LinkNoResponse:
        return {282, "No foreign application responded to a DDE initiate"};
    case FailureKind::LinkRefused:
        return {285, "Foreign application won't perform DDE method or operation"};
    case FailureKind::LinkTimeout:
        return {286, "Timeout while waiting for DDE response"};
    case FailureKind::LinkPeerQuit:
        return {291, "Foreign application quit"};
    case FailureKind::LinkClosed:
        return {292, "DDE conversation closed or changed"};
    case FailureKind::LinkNotOpen:
        return {294, "No DDE conversation is open"};
    case FailureKind::LinkMessageLost:
        return {295, "Message queue filled; DDE message lost"};
    case FailureKind::InvalidPropertyValue:
        return {380, "Invalid property value"};
    case FailureKind::InvalidPropertyArrayIndex:
        return {381, "Invalid property array index"};
    case FailureKind::NotSupported:
        return {438, "Object doesn't support this property or method"};
    }
    return {5, "Invalid procedure call or argument"};
}

// FileNotFound with detail "/a/b" gives "File not found: /a/b"; an empty detail gives just "File
// not found".
std::string DescriptionWithDetail(FailureKind kind, const std::string& detail) {
    std::string text = Entry(kind).description;
    if (!detail.empty()) {
        text += ": ";
        text += detail;
    }
    return text;
}

} // namespace

int FailureNumber(FailureKind kind) noexcept {
    return Entry(kind).number;
}

const char* FailureDescription(FailureKind kind) noexcept {
    return Entry(kind).description;
}

// what() holds the composed text and Number() the kind's number, such as 53 for FileNotFound.
Failure::Failure(FailureKind kind, const std::string& detail)
    : std::runtime_error(DescriptionWithDetail(kind, detail)), number_(FailureNumber(kind)) {}

void Fail(FailureKind kind, const std::string& detail) {
    throw Failure(kind, detail);
}

// Returns rather than throws, so the caller chooses when to raise it. Several codes share a kind:
// EACCES, EPERM and EROFS all give PermissionDenied (70), and ENOSPC and EDQUOT give DiskFull
// (61).
Failure FailureFromErrno(int err, const std::string& path) {
    switch (err) {
    case ENOENT:
        return Failure(FailureKind::FileNotFound, path);
    case ENOTDIR:
        return Failure(FailureKind::PathNotFound, path);
    case EACCES:
    case EPERM:
    case EROFS:
        return Failure(FailureKind::PermissionDenied, path);
    case ENOSPC:
    case EDQUOT:
        return Failure(FailureKind::DiskFull, path);
    case EIO:
    case ENODEV:
    case ENXIO:
        return Failure(FailureKind::DeviceUnavailable, path);
    // Any errno not listed above becomes PathFileAccess (75) with the path as detail.
    default:
        return Failure(FailureKind::PathFileAccess, path);
    }
}

} // namespace platform
