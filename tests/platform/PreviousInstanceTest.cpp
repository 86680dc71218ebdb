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
        int stop[2];
        if (::pipe(ready) != 0 || ::pipe(stop) != 0) {
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(stop[1]);
            const int fd = ::open((folder / "orvane.lock").c_str(), O_RDWR | O_CREAT, 0600);
            ::flock(fd, LOCK_EX);
            char c = 1;
            (void)::write(ready[1], &c, 1);
            (void)::read(stop[0], &c, 1);
            ::_exit(0);
        }
        char c = 0;
        (void)::read(ready[0], &c, 1);
        ::close(ready[0]);
        ::close(ready[1]);
        ::close(stop[0]);
        stop_ = stop[1];
    }
    ~OtherCopy() {
        ::close(stop_);
        ::waitpid(pid_, nullptr, 0);
    }

private:
    pid_t pid_ = -1;
    int stop_ = -1;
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
