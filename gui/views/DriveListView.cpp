// DriveListBox: a QComboBox of the listed drives; the user's choice selects the drive (a
// drive that is not there now is refused by the model, and the box goes back).
#include "gui/QtText.h"
#include "gui/views/Views.h"

#include <QComboBox>

#include <string>
#include <vector>

namespace gui {
namespace {

class DriveListView : public ControlView {
public:
    DriveListView(platform::DriveListBox& drives, QWidget* parent)
        : ControlView(drives, new QComboBox(parent)), drives_(drives) {
        widget_ = static_cast<QComboBox*>(Widget());
        connect(widget_, &QComboBox::activated, this,
                [this](int index) { UserAction([&] { drives_.SetListIndex(index); }); });
    }

protected:
    void SyncContent() override {
        std::vector<std::string> items;
        for (int i = 0; i < drives_.ListCount(); ++i) {
            items.push_back(drives_.List(i));
        }
        if (shown_ != items) {
            shown_ = std::move(items);
            widget_->clear();
            for (const auto& item : shown_) {
                widget_->addItem(ToQ(item));
            }
        }
        if (widget_->currentIndex() != drives_.ListIndex()) {
            widget_->setCurrentIndex(drives_.ListIndex());
        }
    }

private:
    platform::DriveListBox& drives_;
    QComboBox* widget_;
    std::vector<std::string> shown_;
};

} // namespace

std::unique_ptr<ControlView> MakeDriveListView(platform::DriveListBox& drives, QWidget* parent) {
    return std::make_unique<DriveListView>(drives, parent);
}

} // namespace gui
