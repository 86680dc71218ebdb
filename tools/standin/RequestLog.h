#pragma once
// The log of requests the stand-in received: one line per request, "<method> <target>",
// with the value of every auth key masked. Written to stdout and kept for GET /__log.
#include <deque>
#include <mutex>
#include <string>
#include <string_view>

namespace standin {

// The request target with the value of each "auth" query key replaced by "***".
std::string MaskAccessCode(std::string_view target);

class RequestLog {
public:
    void Add(std::string_view method, std::string_view target);
    std::string Text() const; // the lines, each ended by "\n"
    void Clear();

private:
    static constexpr std::size_t kMaxLines = 100000;
    mutable std::mutex mutex_;
    std::deque<std::string> lines_;
};

} // namespace standin
