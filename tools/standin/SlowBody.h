#pragma once
// The body of the stand-in's /__slowbody?lines=n: "slow line 0001\r\n" up to line n. Header
// only, so that the tests' stand-in support can state what the server sends.
#include <cstddef>
#include <cstdio>
#include <string>

namespace standin {

inline std::string SlowBody(int lines) {
    std::string body;
    char line[32];
    for (int i = 1; i <= lines; ++i) {
        const int n = std::snprintf(line, sizeof line, "slow line %04d\r\n", i);
        body.append(line, static_cast<std::size_t>(n));
    }
    return body;
}

} // namespace standin
