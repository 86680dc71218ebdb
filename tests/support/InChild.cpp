/*
 * Forks a child that runs the work and sends the text it returns back through a pipe; the parent
 * reads until end of file, then reaps the child and appends how it ended when it did not exit with
 * status 0. An exception from the work becomes the returned text, so a child whose work throws
 * still exits with 0 and reports why.
 */
#include "support/InChild.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

std::string RunInChild(const std::function<std::string()>& work) {
    int pipeFds[2];
    // O_CLOEXEC keeps both ends out of any program the work might exec.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        return std::string("pipe: ") + std::strerror(errno);
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return std::string("fork: ") + std::strerror(errno);
    }
    if (pid == 0) {
        ::close(pipeFds[0]);
        std::string text;
        try {
            text = work();
        } catch (const std::exception& e) {
            text = std::string("the child's work threw: ") + e.what();
        } catch (...) {
            text = "the child's work threw";
        }
        for (std::size_t done = 0; done < text.size();) {
            const auto n = ::write(pipeFds[1], text.data() + done, text.size() - done);
            // A short write resumes at done; an interrupted one retries with nothing added, and
            // any other failure drops the rest of the text.
            if (n <= 0 && errno != EINTR) {
                break;
            }
            done += n > 0 ? static_cast<std::size_t>(n) : 0;
        }
        ::_exit(0); // nothing of the test's own runs in the child
    }
    ::close(pipeFds[1]);
    std::string text;
    char buffer[4096];
    // Reading to end of file before waitpid matters: a text larger than the pipe can hold would
    // otherwise block the child's write while the parent waits for it to exit.
    for (;;) {
        const auto n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeFds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Whatever part of the text arrived comes first, e.g. "partial" + "the child ended by signal
    // 9".
    if (WIFSIGNALED(status)) {
        return text + "the child ended by signal " + std::to_string(WTERMSIG(status));
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return text + "the child ended with status " + std::to_string(WEXITSTATUS(status));
    }
    return text;
}

} // namespace testsupport
