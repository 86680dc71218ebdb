/*
 * Builds a classic BPF seccomp program that returns err for renameat2 and allows every other call.
 * It sets no_new_privs, installs the program, and then confirms it with a real renameat2 call.
 */
#include "support/RenameSandbox.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace testsupport {
namespace {

#if defined(__x86_64__)
constexpr unsigned kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned kArch = AUDIT_ARCH_AARCH64;
#else
// On any other processor kArch is 0 and RefuseRenameat2 installs nothing.
constexpr unsigned kArch = 0;
#endif

} // namespace

std::string RefuseRenameat2(int err) {
    if (kArch == 0) {
        return "no seccomp filter for this processor";
    }
    // Trace: load the arch. When it equals kArch, skip one instruction and load the call number;
    // otherwise allow. When the number is SYS_renameat2, return ERRNO with err masked to the data
    // bits; otherwise jump one to allow.
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_renameat2, 0, 1),
        BPF_STMT(BPF_RET | BPF_K,
                 SECCOMP_RET_ERRNO | (static_cast<unsigned>(err) & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
    // Without no_new_privs, a process lacking CAP_SYS_ADMIN may not install a filter.
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
        return std::string("no_new_privs: ") + std::strerror(errno);
    }
    if (::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
        return std::string("seccomp filter refused: ") + std::strerror(errno);
    }
    // The filter answers before the file system is asked, whatever the names.
    if (::syscall(SYS_renameat2, AT_FDCWD, "/", AT_FDCWD, "/", 0) == 0 || errno != err) {
        return "the seccomp filter does not refuse renameat2";
    }
    return "";
}

} // namespace testsupport
