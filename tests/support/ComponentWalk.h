#pragma once
// A kernel without openat2: while an object of this class lives, every path below a drive is
// walked name by name (openat with O_NOFOLLOW | O_DIRECTORY), as where openat2 is refused.
namespace testsupport {

class ScopedNameByNameWalk {
public:
    ScopedNameByNameWalk();
    ~ScopedNameByNameWalk();
    ScopedNameByNameWalk(const ScopedNameByNameWalk&) = delete;
    ScopedNameByNameWalk& operator=(const ScopedNameByNameWalk&) = delete;
};

} // namespace testsupport
