// TextBox: a QLineEdit, or a QPlainTextEdit when multi-line; read-only when locked.
#include "gui/QtText.h"
#include "gui/views/Views.h"

#include <QLineEdit>
#include <QPlainTextEdit>

#include <limits>

namespace gui {
namespace {

// The model keeps line ends as CR LF; the editor shows plain line feeds.
QString ForEditor(const std::string& text) {
    QString s = ToQ(text);
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return s;
}

std::string FromEditor(const QString& text) {
    QString s = text;
    s.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return FromQ(s);
}

class LineEditView : public ControlView {
public:
    LineEditView(platform::TextBox& box, QWidget* parent)
        : ControlView(box, new QLineEdit(parent)), box_(box) {
        edit_ = static_cast<QLineEdit*>(Widget());
        // The model's text is never cut short (Qt's default limit is 32767 characters).
        edit_->setMaxLength(std::numeric_limits<int>::max());
        // textEdited comes from the user only, never from setText.
        connect(edit_, &QLineEdit::textEdited, this,
                [this](const QString& text) { UserAction([&] { box_.SetText(FromQ(text)); }); });
    }

protected:
    void SyncContent() override {
        edit_->setReadOnly(box_.Locked());
        const QString text = ToQ(box_.Text());
        if (edit_->text() != text) {
            edit_->setText(text);
        }
    }

private:
    platform::TextBox& box_;
    QLineEdit* edit_;
};

class PlainTextView : public ControlView {
public:
    PlainTextView(platform::TextBox& box, QWidget* parent)
        : ControlView(box, new QPlainTextEdit(parent)), box_(box) {
        edit_ = static_cast<QPlainTextEdit*>(Widget());
        edit_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        connect(edit_, &QPlainTextEdit::textChanged, this,
                [this] { UserAction([&] { box_.SetText(FromEditor(edit_->toPlainText())); }); });
    }

protected:
    void SyncContent() override {
        edit_->setReadOnly(box_.Locked());
        const QString text = ForEditor(box_.Text());
        if (edit_->toPlainText() != text) {
            edit_->setPlainText(text);
        }
    }

private:
    platform::TextBox& box_;
    QPlainTextEdit* edit_;
};

} // namespace

std::unique_ptr<ControlView> MakeTextBoxView(platform::TextBox& box, QWidget* parent) {
    if (box.MultiLine()) {
        return std::make_unique<PlainTextView>(box, parent);
    }
    return std::make_unique<LineEditView>(box, parent);
}

} // namespace gui
