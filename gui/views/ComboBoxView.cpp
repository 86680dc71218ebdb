// ComboBox: an editable QComboBox. Typing sets the model's text, a key going down reaches
// KeyDown with its key code (Enter is 13), choosing an item sets the list index. The combo box
// is its line edit's focus proxy: the keyboard's keys arrive at the combo box, which hands
// them to the line edit directly, so KeyDown is hooked on the combo box.
#include "gui/QtText.h"
#include "gui/views/EventHook.h"
#include "gui/views/KeyCodes.h"
#include "gui/views/Views.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

#include <string>
#include <vector>

namespace gui {
namespace {

class ComboBoxView : public ControlView {
public:
    ComboBoxView(platform::ComboBox& combo, QWidget* parent)
        : ControlView(combo, new QComboBox(parent)), combo_(combo) {
        widget_ = static_cast<QComboBox*>(Widget());
        widget_->setEditable(true);
        // The list holds only what the program puts in it, and typing completes nothing.
        widget_->setInsertPolicy(QComboBox::NoInsert);
        widget_->setCompleter(nullptr);
        QLineEdit* edit = widget_->lineEdit();
        connect(edit, &QLineEdit::textEdited, this,
                [this](const QString& text) { UserAction([&] { combo_.SetText(FromQ(text)); }); });
        connect(widget_, &QComboBox::activated, this,
                [this](int index) { UserAction([&] { combo_.SetListIndex(index); }); });
        new EventHook(widget_, this, [this](QEvent* event) {
            if (event->type() == QEvent::KeyPress) {
                auto* key = static_cast<QKeyEvent*>(event);
                if (const int code = VirtualKeyCode(key->key()); code != 0) {
                    const int shift = ShiftState(key->modifiers());
                    UserAction([&] { combo_.UserKeyDown(code, shift); });
                }
            }
            return false;
        });
    }

protected:
    void SyncContent() override {
        if (shown_ != combo_.Items()) {
            shown_ = combo_.Items();
            widget_->clear();
            for (const auto& item : shown_) {
                widget_->addItem(ToQ(item));
            }
        }
        if (widget_->currentIndex() != combo_.ListIndex()) {
            widget_->setCurrentIndex(combo_.ListIndex());
        }
        const QString text = ToQ(combo_.Text());
        if (widget_->currentText() != text) {
            widget_->setEditText(text);
        }
    }

private:
    platform::ComboBox& combo_;
    QComboBox* widget_;
    std::vector<std::string> shown_;
};

} // namespace

std::unique_ptr<ControlView> MakeComboBoxView(platform::ComboBox& combo, QWidget* parent) {
    return std::make_unique<ComboBoxView>(combo, parent);
}

} // namespace gui
