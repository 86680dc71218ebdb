#pragma once
// Percent escapes of addresses: one codec for the queries the program sends and the links it
// is handed.
#include <string>
#include <string_view>

namespace platform::text {

// Every byte but letters, digits and - _ . ~ as %XX (upper-case hex digits).
std::string PercentEncode(std::string_view bytes);
// Every %XX with two hexadecimal digits becomes its byte; any other '%' stays as it is.
std::string PercentDecode(std::string_view text);

} // namespace platform::text
