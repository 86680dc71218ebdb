// CommandButton: a QPushButton with its caption, or its picture as the icon.
#include "gui/Pictures.h"
#include "gui/QtText.h"
#include "gui/views/Views.h"

#include <QPushButton>

#include <string>

namespace gui {
namespace {

class ButtonView : public ControlView {
public:
    ButtonView(platform::CommandButton& button, QWidget* parent)
        : ControlView(button, new QPushButton(parent)), button_(button) {
        // The cast relies on the QPushButton handed to the base constructor above.
        widget_ = static_cast<QPushButton*>(Widget());
        connect(widget_, &QPushButton::clicked, this,
                [this] { UserAction([&] { platform::Fire(button_.Click); }); });
    }

protected:
    void SyncContent() override {
        const QString caption = ToQ(button_.Caption());
        // Setting the text only when it differs leaves the widget untouched on syncs that change
        // nothing.
        if (widget_->text() != caption) {
            widget_->setText(caption);
        }
        // picture_ holds the last picture name applied, so the picture is loaded again only when
        // the name changes.
        if (picture_ != button_.Picture()) {
            picture_ = button_.Picture();
            const QPixmap picture = LoadPicture(picture_);
            widget_->setIcon(QIcon(picture));
            // A null pixmap gives an empty icon and leaves the previous icon size in place.
            if (!picture.isNull()) {
                widget_->setIconSize(picture.size());
            }
        }
    }

private:
    platform::CommandButton& button_;
    QPushButton* widget_;
    std::string picture_;
};

} // namespace

std::unique_ptr<ControlView> MakeButtonView(platform::CommandButton& button, QWidget* parent) {
    return std::make_unique<ButtonView>(button, parent);
}

} // namespace gui
