/*
 * Masks auth query values in request targets and keeps a bounded, mutex-guarded list of "<method>
 * <target>" lines, echoing each line to stdout as it is added.
 */
#include "RequestLog.h"

#include <cstdio>

namespace standin {
namespace {

bool IsAuthKey(std::string_view key) {
    if (key.size() != 4) {
        return false;
    }
    for (std::size_t i = 0; i < 4; ++i) {
        // OR-ing with 0x20 lowers ASCII capitals, so "AUTH" and "Auth" are masked as well as
        // "auth".
        if ((key[i] | 0x20) != "auth"[i]) {
            return false;
        }
    }
    return true;
}

} // namespace

std::string MaskAccessCode(std::string_view target) {
    const std::size_t query = target.find('?');
    if (query == std::string_view::npos) {
        return std::string(target);
    }
    // Everything up to and including '?' is kept as it is, and each '&'-separated pair after it is
    // rebuilt. For example, "/x?auth=1&a=b" becomes "/x?auth=***&a=b". A pair without '=' is
    // tested whole as the key.
    std::string out(target.substr(0, query + 1));
    std::string_view rest = target.substr(query + 1);
    bool first = true;
    while (true) {
        const std::size_t amp = rest.find('&');
        const std::string_view pair = rest.substr(0, amp);
        if (!first) {
            out += '&';
        }
        first = false;
        const std::size_t eq = pair.find('=');
        if (IsAuthKey(pair.substr(0, eq))) {
            out += "auth=***";
        } else {
            out += pair;
        }
        if (amp == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(amp + 1);
    }
    return out;
}

void RequestLog::Add(std::string_view method, std::string_view target) {
    std::string line(method);
    line += ' ';
    line += MaskAccessCode(target);
    // One lock covers both the stdout write and the deque, so lines from concurrent handlers
    // neither interleave nor race.
    std::lock_guard guard(mutex_);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    lines_.push_back(std::move(line));
    // Past kMaxLines the oldest line is dropped, so the kept log stays bounded.
    if (lines_.size() > kMaxLines) {
        lines_.pop_front();
    }
}

std::string RequestLog::Text() const {
    std::lock_guard guard(mutex_);
    std::string text;
    for (const auto& line : lines_) {
        text += line;
        text += '\n';
    }
    return text;
}

void RequestLog::Clear() {
    std::lock_guard guard(mutex_);
    lines_.clear();
}

} // namespace standin
