/*
 * While a ScopedFullDisk lives, it caps every file replacement's writes at bytesThatFit; the
 * destructor lifts the cap.
 */
#include "support/FullDisk.h"

#include "platform/fs/FileReplacement.h"

namespace testsupport {

ScopedFullDisk::ScopedFullDisk(std::int64_t bytesThatFit) {
    platform::fs::SetReplacementWriteLimit(bytesThatFit);
}

ScopedFullDisk::~ScopedFullDisk() {
    platform::fs::SetReplacementWriteLimit(std::nullopt);
}

} // namespace testsupport
