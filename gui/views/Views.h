/*
 * Declares one factory per kind of control. Each builds the ControlView that shows the given
 * control as a child of parent and hands it to the caller as a unique_ptr. Picture boxes and
 * frames share one maker that takes the base Control, and the maker picks the widget from the
 * control's kind and caption.
 */
#pragma once
// Makers of the view of each kind of control.
#include "gui/ControlView.h"
#include "platform/forms/CheckBoxes.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/DriveListBox.h"
#include "platform/forms/ItemLists.h"
#include "platform/forms/Label.h"
#include "platform/forms/ListView.h"
#include "platform/forms/TextBox.h"
#include "platform/forms/WebBrowser.h"

#include <memory>

namespace gui {

// Picks a multi-line editor or a one-line editor from the box's MultiLine flag, once, at creation.
std::unique_ptr<ControlView> MakeTextBoxView(platform::TextBox& box, QWidget* parent);
std::unique_ptr<ControlView> MakeLabelView(platform::Label& label, QWidget* parent);
std::unique_ptr<ControlView> MakeCheckBoxView(platform::CheckBox& box, QWidget* parent);
std::unique_ptr<ControlView> MakeOptionButtonView(platform::OptionButton& option, QWidget* parent);
std::unique_ptr<ControlView> MakeComboBoxView(platform::ComboBox& combo, QWidget* parent);
std::unique_ptr<ControlView> MakeListBoxView(platform::ListBox& list, QWidget* parent);
// The returned view keeps a reference to list and reads it on every sync and on every user action.
std::unique_ptr<ControlView> MakeListViewView(platform::ListView& list, QWidget* parent);
std::unique_ptr<ControlView> MakeDriveListView(platform::DriveListBox& drives, QWidget* parent);
// Picture boxes and frames: containers with a picture or a caption.
std::unique_ptr<ControlView> MakePanelView(platform::Control& panel, QWidget* parent);
std::unique_ptr<ControlView> MakeButtonView(platform::CommandButton& button, QWidget* parent);
std::unique_ptr<ControlView> MakeBrowserView(platform::WebBrowser& browser, QWidget* parent);

} // namespace gui
