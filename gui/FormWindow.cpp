/*
 * Mirrors one form in a top-level widget and keeps that widget in step with the form. It makes one
 * view per control and puts each control's widget into its container's child area. It stacks the
 * widgets in the form's z-order and copies the form's caption, border flags, size, colour and
 * picture. A modal show runs a nested event loop that QuitModal ends. Detach clears form_, so
 * every later sync or show returns at once, and the window is deleted only when no guarded handler
 * is running.
 */
#include "gui/FormWindow.h"

#include "gui/Guard.h"
#include "gui/Pictures.h"
#include "gui/QtText.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QPainter>
#include <QPointer>
#include <QScreen>

namespace gui {

// Every view is made before any is placed, so Place finds a container's view whatever order
// Controls() lists them in.
FormWindow::FormWindow(platform::Form& form) : QWidget(nullptr), form_(&form) {
    setAutoFillBackground(true);
    for (platform::Control* control : form.Controls()) {
        EnsureView(*control);
    }
    for (const auto& view : views_) {
        Place(*view);
        view->Sync();
    }
    ApplyZOrder();
    SyncForm();
}

FormWindow::~FormWindow() {
    // The views go first: their connections to the widgets end before the widgets do.
    byControl_.clear();
    views_.clear();
}

ControlView* FormWindow::ViewOf(const platform::Control& control) const {
    const auto it = byControl_.find(&control);
    return it != byControl_.end() ? it->second : nullptr;
}

ControlView* FormWindow::EnsureView(platform::Control& control) {
    if (const auto it = byControl_.find(&control); it != byControl_.end()) {
        return it->second;
    }
    // A control reaches this point only once: even a control with no widget is recorded below, so
    // later calls return its cached nullptr and make no new view.
    auto view = MakeControlView(control, this);
    ControlView* raw = view.get();
    byControl_[&control] = raw; // nullptr for controls without a widget
    if (view) {
        views_.push_back(std::move(view));
    }
    return raw;
}

void FormWindow::Place(ControlView& view) {
    QWidget* target = this;
    // A container without a view leaves the widget on the window; SyncControl moves it once the
    // container's view exists.
    if (const platform::Control* container = view.Model().Container()) {
        if (ControlView* holder = ViewOf(*container)) {
            target = holder->ChildArea();
        }
    }
    // Reparenting puts the widget above its new siblings, so the stacking is applied again only
    // after a move.
    if (view.Widget()->parentWidget() != target) {
        view.Widget()->setParent(target);
        ApplyZOrder();
    }
}

void FormWindow::ApplyZOrder() {
    if (Detached()) {
        return;
    }
    // Back to front: each widget raised goes in front of its siblings raised before it.
    for (const platform::Control* control : form_->ZOrder()) {
        if (ControlView* view = ViewOf(*control)) {
            view->Widget()->raise();
        }
    }
}

void FormWindow::SyncControl(platform::Control& control) {
    if (Detached()) {
        return;
    }
    ControlView* view = EnsureView(control);
    if (view == nullptr) {
        return;
    }
    Place(*view);
    view->Sync();
    // Controls placed in this one before its widget was there.
    for (const auto& other : views_) {
        if (other->Model().Container() == &control &&
            other->Widget()->parentWidget() != view->ChildArea()) {
            Place(*other);
            other->Sync();
        }
    }
}

QWidget* FormWindow::WidgetOf(const platform::Control& control) const {
    ControlView* view = ViewOf(control);
    return view != nullptr ? view->Widget() : nullptr;
}

void FormWindow::ApplyFlags() {
    Qt::WindowFlags flags = Qt::Window;
    if (form_->Borderless()) {
        flags |= Qt::FramelessWindowHint;
    } else {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint;
        if (!form_->FixedSize()) {
            flags |= Qt::WindowMinimizeButtonHint;
        }
    }
    // setWindowFlags hides the window, so it is called only when the flags really change.
    if (windowFlags() != flags) {
        const bool shown = isVisible();
        setWindowFlags(flags); // hides the window
        if (shown) {
            show();
        }
    }
}

void FormWindow::SyncForm() {
    if (Detached()) {
        return;
    }
    const platform::Form& form = *form_;
    setWindowTitle(ToQ(form.Caption()));
    ApplyFlags();
    const QSize size(ToPixels(form.Width()), ToPixels(form.Height()));
    // A fixed form's window has equal minimum and maximum sizes.
    if (form.FixedSize()) {
        if (minimumSize() != size || maximumSize() != size) {
            setFixedSize(size);
        }
    } else if (modelSize_ != size || minimumSize() == maximumSize()) {
        // A sizable window takes the form's size when the form sets one; the user's own
        // resizing stands otherwise (the controls keep their places either way).
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        resize(size);
    }
    // A sizable window is resized by a later SyncForm only if the form's size differs from this
    // one, or if the window still keeps equal minimum and maximum sizes from being fixed.
    modelSize_ = size;
    QPalette p = palette();
    p.setColor(QPalette::Window, ToQColor(form.BackColor()));
    setPalette(p);
    // The picture is loaded only when its path changes; update() repaints it.
    if (picturePath_ != form.Picture()) {
        picturePath_ = form.Picture();
        picture_ = LoadPicture(picturePath_);
        update();
    }
    ApplyZOrder();
}

void FormWindow::ShowModeless() {
    if (Detached()) {
        return;
    }
    // Modality is changed only while the window is hidden; the show below brings it back.
    if (modalLoop_ == nullptr && windowModality() != Qt::NonModal) {
        hide();
        setWindowModality(Qt::NonModal);
    }
    if (!isVisible()) {
        // The window is centred only on its first show; later shows keep wherever the user moved
        // it.
        if (!placed_ && form_->CenterOnScreen()) {
            const QRect screenArea = screen()->availableGeometry();
            move(screenArea.center() - rect().center());
        }
        placed_ = true;
        show();
    }
    raise();
    activateWindow();
}

void FormWindow::ShowModal() {
    if (Detached()) {
        return;
    }
    // A second modal show only raises the window; it starts no nested loop.
    if (modalLoop_ != nullptr) {
        raise();
        return;
    }
    if (windowModality() != Qt::ApplicationModal) {
        hide();
        setWindowModality(Qt::ApplicationModal);
    }
    ShowModeless();
    QEventLoop loop;
    modalLoop_ = &loop;
    // The window may be deleted while the loop runs, and then modalLoop_ must not be written.
    QPointer<FormWindow> self(this);
    loop.exec(QEventLoop::DialogExec);
    if (self != nullptr) {
        self->modalLoop_ = nullptr;
    }
}

void FormWindow::QuitModal() {
    if (modalLoop_ != nullptr) {
        modalLoop_->quit();
        // Cleared so that a later QuitModal, or the end of ShowModal, does not touch the finished
        // loop.
        modalLoop_ = nullptr;
    }
}

void FormWindow::HideWindow() {
    QuitModal();
    hide();
}

void FormWindow::Detach() {
    // With form_ null, Detached() is true and every sync and show entry point returns early.
    form_ = nullptr;
    for (const auto& view : views_) {
        view->Detach();
    }
    QuitModal();
    hide();
    // A handler of this window may still be running below a nested loop.
    WhenNoHandlerRuns([window = QPointer<FormWindow>(this)] {
        if (window != nullptr) {
            window->deleteLater();
        }
    });
}

void FormWindow::closeEvent(QCloseEvent* event) {
    if (Detached()) {
        event->accept();
        return;
    }
    // The form decides: its unload handler may keep the window.
    event->ignore();
    platform::Form* form = form_;
    Guarded([form] { form->UserClose(); });
}

void FormWindow::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    // The picture is drawn unscaled from the top-left corner, over the filled background.
    if (!picture_.isNull()) {
        QPainter painter(this);
        painter.drawPixmap(0, 0, picture_);
    }
}

} // namespace gui
