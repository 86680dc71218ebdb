#include "platform/UniqueFd.h"
#include "platform/shell/Shell.h"
#include "support/ScopedPlatform.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace {

// Holds the program's instance lock in folder from a second process until the pipe closes.
class OtherCopy {
public:
    explicit OtherCopy(const std::filesystem::path& folder) {
        std::filesystem::create_directories(folder);
        int ready[2];
        if (::pipe(ready) != 0) {
            return;
        }
        const platform::UniqueFd readyRead(ready[0]);
        const platform::UniqueFd readyWrite(ready[1]);
        int stop[2];
        if (::pipe(stop) != 0) {
            return;
        }
        const platform::UniqueFd stopRead(stop[0]);
        stop_.Reset(stop[1]);
        pid_ = ::fork();
        if (pid_ == 0) {
            // Only the test's end of the pipe keeps the child waiting.
            stop_.Reset();
            const int fd = ::open((folder / "orvane.lock").c_str(), O_RDWR | O_CREAT, 0600);
            ::flock(fd, LOCK_EX);
            char c = 1;
            (void)::write(readyWrite.Get(), &c, 1);
            (void)::read(stopRead.Get(), &c, 1);
            ::_exit(0);
        }
        char c = 0;
        (void)::read(readyRead.Get(), &c, 1);
    }
    ~OtherCopy() {
        stop_.Reset(); // the child reads the end of the pipe and lets the lock go
        if (pid_ > 0) {
            ::waitpid(pid_, nullptr, 0);
        }
    }

private:
    pid_t pid_ = -1;
    platform::UniqueFd stop_;
};

} // namespace

TEST(PreviousInstance, lockFolderChanged_answersForTheNewFolder) {
    testsupport::TempDir temp;
    testsupport::ScopedPlatform scope{temp.Path(), nullptr};
    scope.SetInstanceLockFolder(temp / "first");
    EXPECT_FALSE(platform::PreviousInstance("orvane"));

    OtherCopy other(temp / "second");
    scope.SetInstanceLockFolder(temp / "second");
    EXPECT_TRUE(platform::PreviousInstance("orvane"));

    scope.SetInstanceLockFolder(temp / "first");
    EXPECT_FALSE(platform::PreviousInstance("orvane"));
}
