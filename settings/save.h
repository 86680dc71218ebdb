#pragma once
// Form-state files: the values of a window's text boxes, check boxes, option buttons, list
// boxes and combo boxes, kept between runs in "<window name>.set" in the program's folder.
#include "platform/forms/Form.h"

#include <filesystem>
#include <string>

namespace settings {

// The line that ends every record.
inline constexpr const char* RecordSeparator = "|<->|";

// Where a window's form-state file lives.
std::filesystem::path FormStateFile(const platform::Form& form);

// Writes the window's state. The file is written under a new name beside the old one and
// takes its name only when the save went through, so a failing save never loses the
// earlier settings. Failures ask Abort, Retry or Ignore.
void SaveFormState(platform::Form& form);

// Restores the window's state when its file exists; silent on any failure, which ends the
// load with what was restored so far.
void LoadFormState(platform::Form& form);

} // namespace settings
