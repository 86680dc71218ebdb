#pragma once
// Comparison of texts (UTF-8) ignoring letter case, as titles and names are compared.
#include <string_view>

namespace ipoddb {

// Letters of the Latin, Greek and Cyrillic alphabets compare equal in either case.
bool SameTextIgnoringCase(std::string_view a, std::string_view b);

} // namespace ipoddb
