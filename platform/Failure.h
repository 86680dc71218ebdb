#pragma once
// A failure inside a handler: a description and a number, as the program's message boxes
// show them ("... Number=53"). Handlers catch these; they never cross subsystem boundaries.
#include <stdexcept>
#include <string>

namespace platform {

// Every kind of failure the program raises, each with its one number and description
// (FailureNumber, FailureDescription). Raise one with Fail(kind).
enum class FailureKind {
    InvalidProcedureCall,
    Overflow,
    SubscriptOutOfRange,
    TypeMismatch,
    BadFileNameOrNumber,
    FileNotFound,
    FileAlreadyOpen,
    DiskFull,
    InputPastEnd,
    DeviceUnavailable,
    PermissionDenied,
    PathFileAccess,
    PathNotFound,
    LinkOnIPod,     // a symbolic link below an iPod drive, which is never followed
    NotRegularFile, // a FIFO, socket or device below an iPod drive, which is never opened
    ObjectNotSet,
    LinkNoResponse,
    LinkRefused,
    LinkTimeout,
    LinkPeerQuit,
    LinkClosed,
    LinkNotOpen,
    LinkMessageLost,
    InvalidPropertyValue,
    InvalidPropertyArrayIndex,
    NotSupported,
};

int FailureNumber(FailureKind kind) noexcept;
const char* FailureDescription(FailureKind kind) noexcept;

class Failure : public std::runtime_error {
public:
    explicit Failure(const std::string& description, int number = 5)
        : std::runtime_error(description), number_(number) {}
    // The kind's own description, or that description followed by ": " and detail.
    explicit Failure(FailureKind kind, const std::string& detail = {});
    // The kind's number with a description of the failure's own (a message that says more).
    static Failure Described(FailureKind kind, const std::string& description) {
        return Failure(description, FailureNumber(kind));
    }
    const char* Description() const noexcept { return what(); }
    int Number() const noexcept { return number_; }

private:
    int number_;
};

// Throws the failure of kind; detail (a path, a value) follows the description.
[[noreturn]] void Fail(FailureKind kind, const std::string& detail = {});

// Failure numbers for the tests and callers that compare them.
namespace failures {
inline constexpr int kFileNotFound = 53;
inline constexpr int kFileAlreadyOpen = 55;
inline constexpr int kDiskFull = 61;
inline constexpr int kInputPastEnd = 62;
inline constexpr int kDeviceUnavailable = 68;
inline constexpr int kPermissionDenied = 70;
inline constexpr int kPathFileAccess = 75;
inline constexpr int kPathNotFound = 76;
inline constexpr int kLinkOnIPod = 77; // next to the path errors (75, 76); its own number
inline constexpr int kNotRegularFile = 78;
} // namespace failures

// Builds a Failure from errno after a failed system call on path.
Failure FailureFromErrno(int err, const std::string& path);

} // namespace platform
