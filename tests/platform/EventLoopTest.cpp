/*
 * Tests the forms event loop driven by Loop().Advance: form timers tick in time order, keep
 * ticking while a modal box turns the loop, stop when their form unloads, and rest until woken,
 * while posted events and descriptor watches run only on later turns. Most tests share one
 * TickForm held by FormInstance; TearDown resets it, so each test's first Get loads a fresh
 * instance. Answers to message boxes are queued with dialogs.Then before the code that opens the
 * box runs.
 */
#include "support/FormsTest.h"

#include "platform/App.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/EventLoop.h"
#include "platform/forms/Form.h"
#include "platform/forms/TextBox.h"
#include "platform/forms/Timer.h"

#include <unistd.h>

using namespace platform;

namespace {
class TickForm : public Form {
public:
    TickForm() : Form("TickForm") {
        fast.Tick = [this] { ticks.push_back("fast@" + std::to_string(Loop().NowMs())); };
        // With boxOnSlow set, slow disables itself before opening the box, so it cannot tick again
        // while the box's loop keeps turning; fast is left running.
        slow.Tick = [this] {
            ticks.push_back("slow@" + std::to_string(Loop().NowMs()));
            if (boxOnSlow) {
                slow.SetEnabled(false);
                MsgBox("open", MsgButtons::OK, MsgIcon::Information);
            }
        };
    }
    // Both timers tick from load on without being enabled; in the first 500 ms fast ticks at 100
    // through 500 and slow at 250 and 500.
    Timer fast{*this, "fast", 100, true};
    Timer slow{*this, "slow", 250, true};
    TextBox box{*this, "box"};
    std::vector<std::string> ticks;
    bool boxOnSlow = false;
    int loads = 0;
    int unloads = 0;

protected:
    void Form_Load() override { ++loads; }
    void Form_Unload(int&) override { ++unloads; }
};
using TickFormInstance = FormInstance<TickForm>;

class EventLoopTest : public testsupport::FormsTest {
protected:
    // Dropping the shared instance here keeps ticks and load counts from leaking into the next
    // test.
    void TearDown() override {
        TickFormInstance::Reset();
        FormsTest::TearDown();
    }
};
} // namespace

TEST_F(EventLoopTest, advance_firesTicksInTimeOrder) {
    auto& f = TickFormInstance::Get();
    Loop().Advance(500);
    // At 500 ms both timers are due; fast is expected before slow.
    EXPECT_EQ(f.ticks, (std::vector<std::string>{"fast@100", "fast@200", "slow@250", "fast@300",
                                                 "fast@400", "fast@500", "slow@500"}));
}

TEST_F(EventLoopTest, timersTickWhileModalBoxIsOpen) {
    auto& f = TickFormInstance::Get();
    f.boxOnSlow = true;
    // The box answers OK after 1000 ms of loop time. Fast ticks at 100 and 200 before slow opens
    // the box at 250, then at 300 through 1200 while it is open: 2 + 10 = 12.
    dialogs.Then(MsgResult::OK, 1000);
    Loop().Advance(250);
    EXPECT_EQ(dialogs.Count(), 1u);
    // fast kept ticking for the second the box was open; slow stopped itself before it.
    EXPECT_EQ(std::count_if(f.ticks.begin(), f.ticks.end(),
                            [](const std::string& t) { return t.rfind("fast", 0) == 0; }),
              12);
}

TEST_F(EventLoopTest, unload_stopsTimersAndNextTouchLoadsFreshInstance) {
    auto* first = &TickFormInstance::Get();
    EXPECT_EQ(first->loads, 1);
    first->Unload();
    EXPECT_EQ(first->unloads, 1);
    EXPECT_FALSE(TickFormInstance::Exists());
    // The retired form is collected on a turn of the loop; its timers must not tick during this
    // second.
    Loop().Advance(1000); // retired form collected; no ticks from it
    auto& second = TickFormInstance::Get();
    EXPECT_EQ(second.loads, 1);
    EXPECT_TRUE(second.ticks.empty());
}

namespace {
// A form that unloads itself in a handler and then shows a box, as a handler may.
class SelfUnloadingForm : public Form {
public:
    SelfUnloadingForm() : Form("SelfUnloadingForm") {}
    ~SelfUnloadingForm() override { alive = false; }
    CommandButton button{*this, "button"};
    Timer timer{*this, "timer", 10, true};
    bool alive = true;
};
} // namespace

TEST_F(EventLoopTest, unloadInsideHandler_formLivesUntilHandlerReturns) {
    auto& f = FormInstance<SelfUnloadingForm>::Get();
    bool aliveAfterBox = false;
    f.button.Click = [&f, &aliveAfterBox] {
        f.Unload();
        // The box turns the loop for 100 ms, yet the unloaded form must stay alive until this
        // handler returns.
        MsgBox("closing", MsgButtons::OK, MsgIcon::None); // the loop turns under the box
        aliveAfterBox = f.alive;
    };
    dialogs.Then(MsgResult::OK, 100);
    Fire(f.button.Click);
    EXPECT_TRUE(aliveAfterBox);
    EXPECT_FALSE(FormInstance<SelfUnloadingForm>::Exists());
    Loop().Advance(10); // collected now that no handler runs
}

TEST_F(EventLoopTest, textBoxChange_firesOnlyOnRealChange) {
    auto& f = TickFormInstance::Get();
    int changes = 0;
    f.box.Change = [&] { ++changes; };
    f.box.SetText("a");
    f.box.SetText("a");
    f.box.SetText("");
    // Setting "a" twice counts once; going back to "" counts again, so 2.
    EXPECT_EQ(changes, 2);
}

TEST_F(EventLoopTest, runSteps_skipsFailingStepsButNotEnd) {
    std::vector<int> ran;
    RunSteps({[&] { ran.push_back(1); }, [&] { throw std::runtime_error("x"); },
              [&] { ran.push_back(3); }});
    EXPECT_EQ(ran, (std::vector<int>{1, 3}));
    // A failing step is skipped, but the ProgramEnded thrown by End() passes through RunSteps.
    EXPECT_THROW(RunSteps({[] { End(); }}), ProgramEnded);
}

TEST_F(EventLoopTest, postedEvents_runOnNextTurnNotInsideCaller) {
    std::vector<int> order;
    Loop().Post([&] { order.push_back(2); });
    order.push_back(1);
    DoEvents();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST_F(EventLoopTest, shortIntervals_tickAtMostEveryFloor) {
    struct Case {
        int interval;
        int ticksIn1600Ms;
    };
    // Intervals of 16 ms or less tick every 16 ms: 1600 / 16 = 100. Longer ones tick every
    // interval: 1600 / 17 = 94.1, giving 94, and 1600 / 100 = 16.
    const Case cases[] = {{1, 100}, {10, 100}, {15, 100}, {16, 100}, {17, 94}, {100, 16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.interval);
        // Each case restarts the loop and its clock, so NowMs and the timer count begin again from
        // zero.
        Loop().Reset();
        Loop().UseVirtualClock();
        auto& form = TickFormInstance::Get();
        form.fast.SetEnabled(false);
        form.slow.SetEnabled(false);
        Timer timer(form, "timer", c.interval, true);
        int ticks = 0;
        timer.Tick = [&] { ++ticks; };
        Loop().TimerStateChanged(timer);
        Loop().Advance(1600);
        EXPECT_EQ(ticks, c.ticksIn1600Ms);
        timer.SetEnabled(false);
        TickFormInstance::Reset();
    }
}

TEST_F(EventLoopTest, restingTimer_staysEnabledTicksNotUntilWokenThenOneIntervalLater) {
    auto& f = TickFormInstance::Get();
    f.slow.SetEnabled(false);
    f.fast.Tick = [&f] {
        f.ticks.push_back("fast@" + std::to_string(Loop().NowMs()));
        // The handler rests the timer after each tick, so every wake yields exactly one more tick.
        f.fast.Rest(); // nothing more to do until something changes
    };
    Loop().Advance(1000);
    EXPECT_EQ(f.ticks, (std::vector<std::string>{"fast@100"}));
    EXPECT_TRUE(f.fast.Enabled());
    EXPECT_TRUE(f.fast.Resting());
    EXPECT_EQ(Loop().MsUntilNextTick(), -1); // nothing wakes the loop meanwhile

    // Woken at 1000 ms, the timer ticks one interval later at 1100, not at once.
    f.fast.Wake();
    f.fast.Wake(); // a second wake changes nothing
    Loop().Advance(1000);
    EXPECT_EQ(f.ticks, (std::vector<std::string>{"fast@100", "fast@1100"}));

    // Enabling a resting timer again (or setting its interval) wakes it as well.
    f.fast.SetEnabled(true);
    EXPECT_FALSE(f.fast.Resting());
    // The handler rested the timer again at 1100; enabling it at 2000 wakes it, giving the tick at
    // 2100.
    Loop().Advance(100);
    EXPECT_EQ(f.ticks.back(), "fast@2100");
}

namespace {
// A pipe: what is written to one end can be read from the other.
struct Pipe {
    Pipe() {
        int fds[2] = {-1, -1};
        EXPECT_EQ(::pipe(fds), 0);
        readEnd = fds[0];
        writeEnd = fds[1];
    }
    // The Pipe owns both descriptors and closes them; copying is deleted so they are never closed
    // twice.
    ~Pipe() {
        ::close(readEnd);
        ::close(writeEnd);
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    void Write() const { EXPECT_EQ(::write(writeEnd, "x", 1), 1); }
    void Drain() const {
        char c = 0;
        EXPECT_EQ(::read(readEnd, &c, 1), 1);
    }
    int readEnd;
    int writeEnd;
};
} // namespace

TEST_F(EventLoopTest, watch_runsOnTurnsWhileReadableOnlyAndNotOnceRemoved) {
    Pipe pipe;
    int runs = 0;
    const int id = Loop().AddWatch(pipe.readEnd, [&] {
        ++runs;
        // Draining makes the pipe unreadable again; without it the watch would run on every turn.
        pipe.Drain();
    });
    EXPECT_TRUE(Loop().HasWatch(id));
    // No form or timer exists in this test, so only the watch is registered.
    EXPECT_EQ(Loop().MsUntilNextTick(), -1); // a quiet watch needs no wake-up
    Loop().Advance(100);
    DoEvents();
    EXPECT_EQ(runs, 0);

    pipe.Write();
    DoEvents();
    EXPECT_EQ(runs, 1);
    Loop().Advance(100); // drained: quiet again
    EXPECT_EQ(runs, 1);

    Loop().RemoveWatch(id);
    EXPECT_FALSE(Loop().HasWatch(id));
    pipe.Write();
    Loop().Advance(100);
    EXPECT_EQ(runs, 1);
}

TEST_F(EventLoopTest, watch_forgottenWhenLoopRestarts) {
    Pipe pipe;
    int runs = 0;
    const int id = Loop().AddWatch(pipe.readEnd, [&] { ++runs; });
    // A restarted loop keeps no watches, so a later write to the pipe runs nothing.
    Platform().RestartLoop();
    EXPECT_FALSE(Loop().HasWatch(id));
    pipe.Write();
    DoEvents();
    EXPECT_EQ(runs, 0);
}
