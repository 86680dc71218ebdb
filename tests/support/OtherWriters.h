#pragma once
// Other programs that keep putting versions of a file in place, each from a thread of its own:
// by renaming a copy over it, or by exchanging a copy with its name and then removing what that
// took. Held still between two versions, they let a test compare the file with what it would
// hold had nothing but theirs been written to it.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class OtherWriters {
public:
    enum class Writes {
        ByRename,   // a copy renamed over the file
        ByExchange, // a copy exchanged with the file's name, then what it took removed
    };
    // The bytes of writer's n-th version; version(0, 0): what the file holds at first.
    using Version = std::function<std::string(int writer, long n)>;

    // Writes version(0, 0) to file, then starts writer k (from 1) the way how[k - 1] says, under
    // the name writer<k>.tmp beside the file. Each pauses a random time of up to maxPause before
    // each version (zero: none, as fast as it can).
    OtherWriters(std::filesystem::path file, const std::vector<Writes>& how, Version version,
                 std::chrono::microseconds maxPause = {});
    // Stops the writers and waits for them.
    ~OtherWriters();
    OtherWriters(const OtherWriters&) = delete;
    OtherWriters& operator=(const OtherWriters&) = delete;

    // Returns once every writer is held still between two versions, until Release.
    void Hold();
    void Release();

    // While held: what the file would hold had nothing but theirs been written to it since the
    // last Checked: their newest version, when they put one in place since, else what the file
    // held then.
    std::string Base() const;
    // While held: the file was compared and holds now.
    void Checked(const std::string& now);

    // How many versions they put in place in all.
    long Written() const { return written_; }

private:
    void Run(int id, Writes how, std::chrono::microseconds maxPause);

    std::filesystem::path file_;
    Version version_;
    mutable std::mutex steps_; // a version put in place and counted as newest in one step
    std::string newest_;
    std::string checked_;
    long writtenAtCheck_ = 0;
    std::atomic<long> written_{0};
    std::atomic<bool> hold_{false};
    std::atomic<bool> stop_{false};
    std::atomic<int> held_{0};
    std::atomic<int> running_{0};
    std::vector<std::thread> threads_;
};

} // namespace testsupport
