#pragma once
// The system's drives (see platform/fs/Drives.h), one selected.
#include "platform/forms/Control.h"

#include <string>
#include <vector>

namespace platform {

class DriveListBox : public Control {
public:
    DriveListBox(Form& owner, std::string name, int index = -1);
    // The selected drive as the list gives it: a letter and a colon ("e:").
    std::string Drive() const;
    // Selects the drive whose letter the text starts with; throws Failure (68, "Device
    // unavailable") when no such drive is listed.
    void SetDrive(const std::string& drive);
    int ListCount() const { return static_cast<int>(drives_.size()); }
    std::string List(int index) const;
    int ListIndex() const { return listIndex_; }
    // Throws Failure when out of range, or (68) when the drive's folder is not there now,
    // as for a drive without a medium; the selection then stays.
    void SetListIndex(int index);
    // Re-reads the system's drives, keeping the selection when its drive is still there.
    void Refresh();
    Handler Change;

private:
    void ReadDrives();
    std::vector<std::string> drives_;
    std::vector<std::string> folders_;
    int listIndex_ = -1;
};

} // namespace platform
