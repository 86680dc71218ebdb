#pragma once
// Entries that are no regular file (a FIFO, a socket, a device), made where a song, a note or
// the iPod's database should be.
#include <filesystem>

namespace testsupport {

enum class Special { Fifo, Socket, Device };

// "FIFO", "socket", "device (the numbers of /dev/null)".
const char* SpecialName(Special kind);

// Makes the entry of that kind at path: the device has /dev/null's numbers, so that even where
// it is opened nothing happens. False when this process may not make one of its kind (a device
// without the right to make one), errno telling why.
bool MakeSpecial(Special kind, const std::filesystem::path& path);

} // namespace testsupport
