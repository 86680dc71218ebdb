// The program's message loop on Qt's: timers tick on the real clock, also under a modal
// message box and a modal form; posted events and pollers run; DoEvents lets Qt run.
#include "GuiTest.h"
#include "TestForms.h"

#include "gui/LoopDriver.h"
#include "gui/QtFrontEnd.h"
#include "platform/Failure.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/EventLoop.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <unistd.h>

using namespace platform;

namespace guitest {
namespace {

class LoopDriverTest : public GuiTest {
protected:
    QObject context; // the test's own single shots go with the test

    // The user clicks the message box's OK once `ready` holds (asked every few milliseconds
    // while the box is open); `closing` runs just before the click. A box that `ready` never
    // lets go is closed after the time only a hang reaches, so its test fails instead of hanging.
    static void OkWhen(
        QWidget* modal, std::function<bool()> ready, std::function<void()> closing = [] {}) {
        auto* check = new QTimer(modal);
        QElapsedTimer open;
        open.start();
        QObject::connect(
            check, &QTimer::timeout, modal,
            [modal, check, open, ready = std::move(ready), closing = std::move(closing)] {
                if (ready() || open.elapsed() > kHangMs) {
                    check->stop();
                    closing();
                    qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Ok)->click();
                }
            });
        check->start(5);
    }

    // How many message boxes are open now.
    static int OpenBoxes() {
        int open = 0;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            open += qobject_cast<QMessageBox*>(window) != nullptr && window->isVisible() ? 1 : 0;
        }
        return open;
    }
};

TEST_F(LoopDriverTest, timer_enabled_ticksOnRealClockAndStopsWhenDisabled) {
    SampleForm form;
    form.Load();
    form.ticker.SetEnabled(true);
    ASSERT_TRUE(WaitUntil([&] { return form.ticks >= 3; }));
    form.ticker.SetEnabled(false);
    const int ticks = form.ticks;
    Pump(100);
    EXPECT_EQ(form.ticks, ticks);
    EXPECT_EQ(gui::QtFrontEnd::Current()->Driver().ArmedMs(), -1);
}

TEST_F(LoopDriverTest, messageBox_openFromTimerTick_timersKeepTicking) {
    SampleForm form;
    form.Load();
    // A slow timer opens a box once; the fast one must go on ticking under it.
    Timer opener(form, "opener", 30, true);
    int boxes = 0;
    int ticksAtOpen = -1;
    int ticksUnderBox = -1;
    // The handler leaves the timers as they are: nothing re-arms the loop while it waits.
    opener.Tick = [&] {
        if (boxes > 0) {
            return;
        }
        ++boxes;
        ticksAtOpen = form.ticks;
        MsgBox("open for a while", MsgButtons::OK, MsgIcon::Information);
        ticksUnderBox = form.ticks - ticksAtOpen;
    };
    Loop().TimerStateChanged(opener);
    form.ticker.SetEnabled(true);
    // The user closes the box once the fast timer has ticked a few times under it.
    constexpr int kTicksUnderBox = 5;
    OnNextModal([&](QWidget* modal) {
        OkWhen(modal, [&] { return form.ticks - ticksAtOpen >= kTicksUnderBox; });
    });
    ASSERT_TRUE(WaitUntil([&] { return ticksUnderBox >= 0; }));
    EXPECT_EQ(boxes, 1);
    EXPECT_GE(ticksUnderBox, kTicksUnderBox);
}

TEST_F(LoopDriverTest, timer_oneMillisecondUnderItsOwnBox_givesOneBoxAndKeepsTicking) {
    // A timer that clears its cause before showing its message: one cause, one message,
    // although it keeps ticking while the message is open.
    SampleForm form;
    form.Load();
    Timer watch(form, "watch", 1, true);
    int boxes = 0;
    int ticks = 0;
    int ticksAtOpen = -1;
    int ticksAtClose = -1;
    watch.Tick = [&] {
        ++ticks;
        if (form.option.Value() == 1) {
            form.option.SetValue(0);
            ++boxes;
            ticksAtOpen = ticks;
            MsgBox("Refused", MsgButtons::OK, MsgIcon::Information, "Can not use this option");
        }
    };
    Loop().TimerStateChanged(watch);
    // The user closes the message once the timer has ticked 10 times under it.
    constexpr int kTicksUnderBox = 10;
    OnNextModal([&](QWidget* modal) {
        OkWhen(
            modal, [&] { return ticks - ticksAtOpen >= kTicksUnderBox; },
            [&] { ticksAtClose = ticks; });
    });
    form.option.SetValue(1);
    ASSERT_TRUE(WaitUntil([&] { return ticksAtClose >= 0; }));
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(form.option.Value(), 0);
    EXPECT_GE(ticksAtClose - ticksAtOpen, kTicksUnderBox);
}

TEST_F(LoopDriverTest, oneMillisecondTimer_ticksAtMostEveryFloor) {
    SampleForm form;
    form.Load();
    Timer fast(form, "fast", 1, true);
    int ticks = 0;
    fast.Tick = [&] { ++ticks; };
    QElapsedTimer clock;
    clock.start();
    Loop().TimerStateChanged(fast);
    ASSERT_TRUE(WaitUntil([&] { return ticks >= 10; }));
    Pump(100);
    fast.SetEnabled(false);
    const auto elapsed = clock.elapsed();
    EXPECT_LE(ticks, elapsed / EventLoop::TimerFloorMs + 1);
}

TEST_F(LoopDriverTest, timerFailingEveryTick_givesOneMessageWhileItIsOpen) {
    SampleForm form;
    form.Load();
    Timer failing(form, "failing", 1, true);
    int failures = 0;
    failing.Tick = [&] {
        ++failures;
        throw Failure("Permission denied", 70);
    };
    Loop().TimerStateChanged(failing);
    // The user closes the message once the timer has failed a few more times under it; until
    // then every look at the screen counts the boxes open.
    constexpr int kFailuresUnderBox = 6;
    int failuresAtOpen = -1;
    int failuresUnderBox = -1;
    int mostBoxesOpen = 0;
    OnNextModal([&](QWidget* modal) {
        failuresAtOpen = failures;
        OkWhen(
            modal,
            [&] {
                mostBoxesOpen = std::max(mostBoxesOpen, OpenBoxes());
                return failures - failuresAtOpen >= kFailuresUnderBox;
            },
            [&] {
                failuresUnderBox = failures - failuresAtOpen;
                failing.SetEnabled(false);
            });
    });
    ASSERT_TRUE(WaitUntil([&] { return failuresUnderBox >= 0; }));
    Pump(50);
    EXPECT_EQ(mostBoxesOpen, 1);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_GE(failuresUnderBox, kFailuresUnderBox); // the timer went on failing under the box
}

TEST_F(LoopDriverTest, messageBox_ownerUnloadedWhileOpen_returns) {
    SampleForm form;
    form.Load();
    form.Show();
    QApplication::setActiveWindow(gui::WindowOf(form));
    QPointer<QWidget> owner;
    bool owned = false;
    OnNextModal([&](QWidget* modal) {
        owner = modal->parentWidget();
        owned = owner == gui::WindowOf(form);
        form.Unload();
        // Should the box outlive its owner, the user closes it.
        QTimer::singleShot(500, modal, [modal] { qobject_cast<QDialog*>(modal)->reject(); });
    });
    EXPECT_EQ(MsgBox("Still there?", MsgButtons::YesNoCancel), MsgResult::Cancel);
    EXPECT_TRUE(owned);
    EXPECT_FALSE(form.Loaded());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(owner.isNull());
}

TEST_F(LoopDriverTest, modalForm_show_returnsOnlyWhenHidden) {
    SampleForm form;
    form.Load();
    form.ticker.SetEnabled(true);
    QElapsedTimer clock;
    clock.start();
    // The form hides itself once the ticker has run a few times under it (or, when timers never
    // run under a modal form, after the time only a hang reaches); a loaded machine only makes
    // it wait longer.
    QTimer hider;
    QObject::connect(&hider, &QTimer::timeout, &context, [&] {
        if ((clock.elapsed() >= 200 && form.ticks >= 3) || clock.elapsed() >= kHangMs) {
            form.Hide();
        }
    });
    hider.start(10);
    form.Show(true);
    EXPECT_GE(clock.elapsed(), 150);
    EXPECT_FALSE(form.Visible());
    EXPECT_GE(form.ticks, 3); // timers ran under the modal form
    EXPECT_FALSE(gui::WindowOf(form)->isVisible());
}

TEST_F(LoopDriverTest, modalForm_unloaded_showReturns) {
    SampleForm form;
    form.Load();
    QTimer::singleShot(50, &context, [&] { form.Unload(); });
    form.Show(true);
    EXPECT_FALSE(form.Loaded());
    EXPECT_EQ(gui::WindowOf(form), nullptr);
}

TEST_F(LoopDriverTest, posted_event_runsOnNextTurnNotInCaller) {
    bool ran = false;
    Loop().Post([&] { ran = true; });
    EXPECT_FALSE(ran);
    EXPECT_TRUE(WaitUntil([&] { return ran; }));
}

TEST_F(LoopDriverTest, watch_quietCostsNoWakeUp_readableRunsItsHandler) {
    int fds[2] = {-1, -1};
    ASSERT_EQ(::pipe(fds), 0);
    int runs = 0;
    const int id = Loop().AddWatch(fds[0], [&] {
        ++runs;
        char c = 0;
        (void)::read(fds[0], &c, 1);
    });
    auto& driver = gui::QtFrontEnd::Current()->Driver();
    EXPECT_EQ(driver.WatchedDescriptors(), 1u);
    EXPECT_EQ(driver.ArmedMs(), -1); // nothing due: no wake-up armed for a quiet watch
    Pump(50);
    EXPECT_EQ(runs, 0);
    ASSERT_EQ(::write(fds[1], "x", 1), 1);
    EXPECT_TRUE(WaitUntil([&] { return runs == 1; }));
    Loop().RemoveWatch(id);
    EXPECT_EQ(driver.WatchedDescriptors(), 0u);
    ASSERT_EQ(::write(fds[1], "x", 1), 1);
    Pump(50);
    EXPECT_EQ(runs, 1);
    ::close(fds[0]);
    ::close(fds[1]);
}

TEST_F(LoopDriverTest, poller_registered_runsRepeatedly) {
    int polls = 0;
    const int id = Loop().AddPoller([&] { ++polls; });
    EXPECT_TRUE(WaitUntil([&] { return polls >= 5; }));
    Loop().RemovePoller(id);
}

TEST_F(LoopDriverTest, doEvents_insideHandler_runsDueTimersAndQtEvents) {
    SampleForm form;
    form.Load();
    form.ticker.SetEnabled(true);
    bool qtRan = false;
    QTimer::singleShot(0, &context, [&] { qtRan = true; });
    // A handler that waits with DoEvents, as the program's loops do.
    QElapsedTimer clock;
    clock.start();
    while (form.ticks < 3 && clock.elapsed() < kHangMs) {
        DoEvents();
    }
    EXPECT_GE(form.ticks, 3);
    EXPECT_TRUE(qtRan);
}

} // namespace
} // namespace guitest
