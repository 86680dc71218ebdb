/*
 * Each writer thread writes its next version into its own writer<k>.tmp beside the file, then,
 * under steps_, puts it in place by rename or by exchange and removal and records it as newest_.
 * Hold sets hold_ and spins until every running writer has counted itself into held_. Release
 * clears hold_ and waits until all have left. Base and Checked take the same mutex, so a test sees
 * the newest version only together with the file that holds it.
 */
#include "support/OtherWriters.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>

namespace testsupport {

OtherWriters::OtherWriters(std::filesystem::path file, const std::vector<Writes>& how,
                           Version version, std::chrono::microseconds maxPause)
    : file_(std::move(file)), version_(std::move(version)), newest_(version_(0, 0)),
      checked_(newest_) {
    // The first version is in place before any thread starts, so Base has a value from the outset.
    WriteBytes(file_, newest_);
    running_ = static_cast<int>(how.size());
    for (std::size_t k = 0; k < how.size(); ++k) {
        threads_.emplace_back(&OtherWriters::Run, this, static_cast<int>(k + 1), how[k], maxPause);
    }
}

OtherWriters::~OtherWriters() {
    stop_ = true;
    for (auto& thread : threads_) {
        thread.join();
    }
}

void OtherWriters::Run(int id, Writes how, std::chrono::microseconds maxPause) {
    const auto mine = file_.parent_path() / ("writer" + std::to_string(id) + ".tmp");
    // Seeding with the writer's id gives each writer its own pause sequence, the same on every
    // run.
    std::minstd_rand random(static_cast<std::minstd_rand::result_type>(id));
    std::uniform_int_distribution<long> pause(0, maxPause.count());
    for (long n = 1; !stop_; ++n) {
        if (hold_) {
            ++held_;
            while (hold_ && !stop_) {
                std::this_thread::yield();
            }
            --held_;
            continue;
        }
        // The pause comes before each version, the first after being held too, so that a step
        // of the test's just after Release meets no version at once.
        if (maxPause.count() > 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(pause(random)));
        }
        WriteBytes(mine, version_(id, n));
        {
            const std::lock_guard lock(steps_);
            if (how == Writes::ByRename) {
                std::filesystem::rename(mine, file_);
            } else if (::renameat2(AT_FDCWD, mine.c_str(), AT_FDCWD, file_.c_str(),
                                   RENAME_EXCHANGE) == 0) {
                std::filesystem::remove(mine);
            } else {
                ADD_FAILURE() << "writer " << id << ": exchange: " << std::strerror(errno);
                // Leaving running_ lowered lets Hold stop waiting for a writer that will never
                // count itself as held.
                --running_; // no longer one to hold
                return;
            }
            // Recorded inside the lock with the rename, so Base never pairs a replaced file with
            // an older newest_.
            newest_ = version_(id, n);
            ++written_;
        }
    }
}

void OtherWriters::Hold() {
    hold_ = true;
    while (held_ < running_) {
        std::this_thread::yield();
    }
}

void OtherWriters::Release() {
    hold_ = false;
    while (held_ > 0) {
        std::this_thread::yield();
    }
}

std::string OtherWriters::Base() const {
    const std::lock_guard lock(steps_);
    // An unchanged count since Checked means no writer put a version in place, so the file should
    // still hold what was checked.
    return written_ == writtenAtCheck_ ? checked_ : newest_;
}

void OtherWriters::Checked(const std::string& now) {
    const std::lock_guard lock(steps_);
    checked_ = now;
    writtenAtCheck_ = written_;
}

} // namespace testsupport
