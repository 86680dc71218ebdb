/*
 * Lists the system's drives as fs::ListDrives reports them, keeping each drive's name and its
 * folder in two parallel vectors indexed alike, with listIndex_ naming the selected drive or -1
 * when none is listed. SetDrive finds a drive by its letter and goes through SetListIndex, which
 * checks the drive's folder is a directory now before moving the selection and firing Change.
 * Refresh re-reads both vectors and keeps the selection by drive name.
 */
#include "platform/forms/DriveListBox.h"

#include "platform/Failure.h"
#include "platform/forms/PropertyFailures.h"
#include "platform/fs/Drives.h"

#include <cctype>
#include <filesystem>
#include <utility>

namespace platform {

DriveListBox::DriveListBox(Form& owner, std::string name, int index)
    : Control(owner, ControlKind::DriveListBox, std::move(name), index) {
    ReadDrives();
    // The current drive: c: where it is listed, else the first.
    listIndex_ = drives_.empty() ? -1 : 0;
    // The loop runs to the end, so the last entry equal to "c:" wins; without one the first drive
    // stays selected, and an empty list leaves -1. No folder check or Change happens here.
    for (std::size_t i = 0; i < drives_.size(); ++i) {
        if (drives_[i] == "c:") {
            listIndex_ = static_cast<int>(i);
        }
    }
}

std::string DriveListBox::Drive() const {
    return listIndex_ >= 0 ? drives_[static_cast<std::size_t>(listIndex_)] : std::string();
}

std::string DriveListBox::List(int index) const {
    if (index < 0 || index >= ListCount()) {
        InvalidIndex();
    }
    return drives_[static_cast<std::size_t>(index)];
}

void DriveListBox::SetDrive(const std::string& drive) {
    // Only the first character and the colon matter: "E:\data" selects the drive listed as "e:".
    // The letter is lowercased and compared with the first character of each listed name as it
    // stands.
    if (drive.size() >= 2 && drive[1] == ':') {
        const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(drive[0])));
        for (std::size_t i = 0; i < drives_.size(); ++i) {
            if (drives_[i][0] == letter) {
                SetListIndex(static_cast<int>(i));
                return;
            }
        }
    }
    // Text shorter than two characters, text without a colon second, and an unlisted letter all
    // end here.
    Fail(FailureKind::DeviceUnavailable);
}

void DriveListBox::SetListIndex(int index) {
    if (index < 0 || index >= ListCount()) {
        InvalidIndex();
    }
    // Reselecting the current drive returns before the folder check, so it never fails and fires
    // nothing.
    if (index == listIndex_) {
        return;
    }
    // The error_code overload reports a filesystem error as false instead of throwing, so it also
    // fails as device unavailable; listIndex_ is assigned only after the check.
    std::error_code ec;
    if (!std::filesystem::is_directory(folders_[static_cast<std::size_t>(index)], ec)) {
        Fail(FailureKind::DeviceUnavailable);
    }
    listIndex_ = index;
    Changed();
    Fire(Change);
}

void DriveListBox::ReadDrives() {
    drives_.clear();
    folders_.clear();
    for (const auto& d : fs::ListDrives()) {
        drives_.push_back(d.drive);
        folders_.push_back(d.folder.string());
    }
}

void DriveListBox::Refresh() {
    // The selection is remembered by name, not by index, since the re-read list may hold other
    // drives in another order.
    const std::string current = Drive();
    ReadDrives();
    listIndex_ = drives_.empty() ? -1 : 0;
    for (std::size_t i = 0; i < drives_.size(); ++i) {
        if (drives_[i] == current) {
            listIndex_ = static_cast<int>(i);
        }
    }
    Changed();
    // Changed() is raised every time, but Change fires only when the selected name differs, e.g.
    // the old drive is gone and the first drive, or nothing, is selected instead.
    if (Drive() != current) {
        Fire(Change);
    }
}

} // namespace platform
