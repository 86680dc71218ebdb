// CheckBox (QCheckBox, grey shown as partly checked) and OptionButton (QRadioButton), their
// captions wrapped. The user's click goes to the model, which decides the value the widget
// then shows.
#include "gui/QtText.h"
#include "gui/views/ButtonCaption.h"
#include "gui/views/Views.h"
#include "platform/forms/Form.h"

#include <QCheckBox>
#include <QRadioButton>

namespace gui {
namespace {

class CheckBoxView : public ControlView {
public:
    CheckBoxView(platform::CheckBox& box, QWidget* parent)
        : ControlView(box, new QCheckBox(parent)), box_(box) {
        widget_ = static_cast<QCheckBox*>(Widget());
        const auto click = [this] { UserAction([&] { box_.UserClick(); }); };
        // clicked comes from the user only (mouse or space bar).
        connect(widget_, &QCheckBox::clicked, this, click);
        caption_ = new ButtonCaption(widget_, this, click);
    }

protected:
    void SyncContent() override {
        const QString caption = ToQ(box_.Caption());
        if (caption_->Text() != caption) {
            caption_->SetText(caption);
        }
        const Qt::CheckState state = box_.Value() == 1   ? Qt::Checked
                                     : box_.Value() == 2 ? Qt::PartiallyChecked
                                                         : Qt::Unchecked;
        if (widget_->checkState() != state) {
            widget_->setCheckState(state);
        }
    }

private:
    platform::CheckBox& box_;
    QCheckBox* widget_;
    ButtonCaption* caption_;
};

class OptionButtonView : public ControlView {
public:
    OptionButtonView(platform::OptionButton& option, QWidget* parent)
        : ControlView(option, new QRadioButton(parent)), option_(option) {
        widget_ = static_cast<QRadioButton*>(Widget());
        // The model keeps the group: the widget never clears its siblings by itself.
        widget_->setAutoExclusive(false);
        const auto click = [this] { UserAction([&] { Choose(); }); };
        connect(widget_, &QRadioButton::clicked, this, click);
        caption_ = new ButtonCaption(widget_, this, click);
    }

protected:
    void SyncContent() override {
        const QString caption = ToQ(option_.Caption());
        if (caption_->Text() != caption) {
            caption_->SetText(caption);
        }
        if (widget_->isChecked() != option_.Value()) {
            widget_->setChecked(option_.Value());
        }
    }

private:
    // The options of one container form a group: choosing one clears the others.
    void Choose() {
        const auto controls = option_.Owner().Controls();
        for (platform::Control* c : controls) {
            if (c != &option_ && c->Kind() == platform::ControlKind::OptionButton &&
                c->Container() == option_.Container()) {
                static_cast<platform::OptionButton*>(c)->SetValue(false);
            }
        }
        option_.SetValue(true);
    }

    platform::OptionButton& option_;
    QRadioButton* widget_;
    ButtonCaption* caption_;
};

} // namespace

std::unique_ptr<ControlView> MakeCheckBoxView(platform::CheckBox& box, QWidget* parent) {
    return std::make_unique<CheckBoxView>(box, parent);
}

std::unique_ptr<ControlView> MakeOptionButtonView(platform::OptionButton& option, QWidget* parent) {
    return std::make_unique<OptionButtonView>(option, parent);
}

} // namespace gui
