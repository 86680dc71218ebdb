#include "gui/ControlView.h"

#include "gui/Guard.h"
#include "gui/QtText.h"
#include "gui/views/Views.h"
#include "platform/forms/CheckBoxes.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/DriveListBox.h"
#include "platform/forms/ItemLists.h"
#include "platform/forms/Label.h"
#include "platform/forms/ListView.h"
#include "platform/forms/TextBox.h"
#include "platform/forms/WebBrowser.h"

#include <QFont>
#include <QPalette>

namespace gui {

ControlView::ControlView(platform::Control& control, QWidget* widget)
    : control_(&control), widget_(widget) {}

ControlView::~ControlView() = default;

void ControlView::Sync() {
    if (detached_ || widget_ == nullptr) {
        return;
    }
    const bool outer = !syncing_;
    syncing_ = true;
    SyncCommon();
    SyncContent();
    SyncPlace();
    if (outer) {
        syncing_ = false;
    }
}

void ControlView::SyncCommon() {
    const auto& c = *control_;
    widget_->setEnabled(c.Enabled());

    // Font, colours and cursor only when the model's differ from the ones last applied: a
    // content change (one more row of a long list) costs no font or palette work.
    const Look look{c.FontBold(),  c.FontUnderline(), c.FontSize(),  c.ForeColor(),
                    c.BackColor(), c.HasBackColor(),  c.HandCursor()};
    if (look_ != look) {
        look_ = look;
        ApplyLook();
    }
}

void ControlView::SyncPlace() {
    const auto& c = *control_;
    const auto& g = c.Geom();
    const QRect place(ToPixels(g.left), ToPixels(g.top), ToPixels(g.width), ToPixels(g.height));
    // After the font and the content: a view may size its widget to its text.
    if (const QRect rect = Placement(place); widget_->geometry() != rect) {
        widget_->setGeometry(rect);
    }
    widget_->setVisible(c.Visible());
}

void ControlView::ApplyLook() {
    const auto& c = *control_;

    QFont font = widget_->font();
    // The forms were laid out for Arial; the nearest installed face stands in for it
    // (Liberation Sans has its metrics).
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setBold(c.FontBold());
    font.setUnderline(c.FontUnderline());
    if (c.FontSize() > 0) {
        font.setPointSize(c.FontSize());
    }
    if (font != widget_->font()) {
        widget_->setFont(font);
    }

    QPalette palette = widget_->palette();
    const QColor fore = ToQColor(c.ForeColor());
    // A disabled control keeps the style's grey text.
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::WindowText, fore);
        palette.setColor(group, QPalette::Text, fore);
        palette.setColor(group, QPalette::ButtonText, fore);
    }
    if (c.HasBackColor()) {
        const QColor back = ToQColor(c.BackColor());
        palette.setColor(QPalette::Window, back);
        palette.setColor(QPalette::Base, back);
        palette.setColor(QPalette::Button, back);
        widget_->setAutoFillBackground(true);
    }
    if (palette != widget_->palette()) {
        widget_->setPalette(palette);
    }

    if (c.HandCursor()) {
        widget_->setCursor(Qt::PointingHandCursor);
    } else {
        widget_->unsetCursor();
    }
}

void ControlView::UserAction(const std::function<void()>& action) {
    if (syncing_ || detached_) {
        return;
    }
    Guarded(action);
    // The model may have refused or changed what the user did; a handler may also have
    // unloaded the form (then the view is detached and stays as it is).
    Sync();
}

std::unique_ptr<ControlView> MakeControlView(platform::Control& control, QWidget* parent) {
    using K = platform::ControlKind;
    switch (control.Kind()) {
    case K::TextBox:
        return MakeTextBoxView(static_cast<platform::TextBox&>(control), parent);
    case K::Label:
        return MakeLabelView(static_cast<platform::Label&>(control), parent);
    case K::CheckBox:
        return MakeCheckBoxView(static_cast<platform::CheckBox&>(control), parent);
    case K::OptionButton:
        return MakeOptionButtonView(static_cast<platform::OptionButton&>(control), parent);
    case K::ComboBox:
        return MakeComboBoxView(static_cast<platform::ComboBox&>(control), parent);
    case K::ListBox:
        return MakeListBoxView(static_cast<platform::ListBox&>(control), parent);
    case K::ListView:
        return MakeListViewView(static_cast<platform::ListView&>(control), parent);
    case K::DriveListBox:
        return MakeDriveListView(static_cast<platform::DriveListBox&>(control), parent);
    case K::PictureBox:
    case K::Frame:
        return MakePanelView(control, parent);
    case K::CommandButton:
        return MakeButtonView(static_cast<platform::CommandButton&>(control), parent);
    case K::WebBrowser:
        return MakeBrowserView(static_cast<platform::WebBrowser&>(control), parent);
    case K::Timer:
        break;
    }
    return nullptr;
}

} // namespace gui
