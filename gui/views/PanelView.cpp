// PictureBox and Frame: containers for other controls. A frame with a caption is a
// QGroupBox; a picture box (or a frame without one) is a QLabel showing its picture at its
// natural size. Both take clicks. Both are opaque: they fill their area with their back
// colour (one without a back colour of its own takes its container's), so a panel in front
// hides whatever lies behind it.
#include "gui/Pictures.h"
#include "gui/QtText.h"
#include "gui/views/ClickFilter.h"
#include "gui/views/Views.h"

#include <QGroupBox>
#include <QLabel>

#include <string>

namespace gui {
namespace {

class PictureView : public ControlView {
public:
    PictureView(platform::Control& panel, QWidget* parent)
        : ControlView(panel, new QLabel(parent)), panel_(panel) {
        widget_ = static_cast<QLabel*>(Widget());
        widget_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        widget_->setAutoFillBackground(true);
        if (panel.Kind() == platform::ControlKind::Frame) {
            widget_->setFrameStyle(QFrame::Box | QFrame::Sunken);
        }
        new ClickFilter(
            widget_, this, [this] { UserAction([&] { platform::Fire(panel_.Click); }); },
            [this] { UserAction([&] { platform::Fire(panel_.DblClick); }); });
    }

protected:
    void SyncContent() override {
        if (picture_ != panel_.Picture()) {
            picture_ = panel_.Picture();
            widget_->setPixmap(LoadPicture(picture_));
        }
    }

private:
    platform::Control& panel_;
    QLabel* widget_;
    std::string picture_;
};

class GroupView : public ControlView {
public:
    GroupView(platform::Control& frame, QWidget* parent)
        : ControlView(frame, new QGroupBox(parent)), frame_(frame) {
        widget_ = static_cast<QGroupBox*>(Widget());
        widget_->setAutoFillBackground(true);
        new ClickFilter(
            widget_, this, [this] { UserAction([&] { platform::Fire(frame_.Click); }); },
            [this] { UserAction([&] { platform::Fire(frame_.DblClick); }); });
    }

protected:
    void SyncContent() override {
        const QString caption = ToQ(frame_.Caption());
        if (widget_->title() != caption) {
            widget_->setTitle(caption);
        }
    }

private:
    platform::Control& frame_;
    QGroupBox* widget_;
};

} // namespace

std::unique_ptr<ControlView> MakePanelView(platform::Control& panel, QWidget* parent) {
    if (panel.Kind() == platform::ControlKind::Frame && !panel.Caption().empty()) {
        return std::make_unique<GroupView>(panel, parent);
    }
    return std::make_unique<PictureView>(panel, parent);
}

} // namespace gui
