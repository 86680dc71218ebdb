/*
 * While a ScopedNameByNameWalk lives, openat2 counts as refused to the platform's drive walk, and
 * its destructor lifts the refusal.
 */
#include "support/ComponentWalk.h"

#include "platform/fs/DriveWalk.h"

namespace testsupport {

ScopedNameByNameWalk::ScopedNameByNameWalk() {
    platform::fs::SetOpenat2Refused(true);
}

ScopedNameByNameWalk::~ScopedNameByNameWalk() {
    platform::fs::SetOpenat2Refused(false);
}

} // namespace testsupport
