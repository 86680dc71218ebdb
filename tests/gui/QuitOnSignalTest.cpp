// SIGTERM and SIGINT end the program as the user does: an open box is closed as its close
// button closes it, then the windows are, each form's unload running; a form that keeps its
// window keeps the program; nothing left to close ends it through End().
#include "GuiTest.h"
#include "TestForms.h"

#include "gui/QtFrontEnd.h"
#include "gui/QuitOnSignal.h"
#include "platform/App.h"
#include "platform/forms/Dialogs.h"

#include <QApplication>
#include <QTimer>

#include <csignal>
#include <stdexcept>
#include <string>

using namespace platform;

namespace guitest {
namespace {

volatile std::sig_atomic_t recordedSignal = 0;
extern "C" void RecordSignal(int signal) {
    recordedSignal = signal;
}

class QuitOnSignalTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        // Ends a Run that did not end by itself, so that a failing test does not hang.
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, [] { QApplication::exit(99); });
        deadline.start(kHangMs);
    }
    static int Run() { return gui::QtFrontEnd::Current()->Run(); }
    QTimer deadline;
    QObject context; // the test's own single shots go with the test
};

TEST_F(QuitOnSignalTest, sigtermOrSigint_closesTheWindowThroughItsForm_programEnds) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
        gui::QuitOnSignal quitOnSignal;
        SampleForm form;
        form.Load();
        form.Show();
        QTimer::singleShot(0, &context, [signal] { std::raise(signal); });
        EXPECT_THROW(Run(), ProgramEnded);
        EXPECT_EQ(form.unloads, 1);
        EXPECT_FALSE(form.Loaded());
        EXPECT_EQ(gui::WindowOf(form), nullptr);
    }
}

TEST_F(QuitOnSignalTest, everyShownWindowIsClosed) {
    gui::QuitOnSignal quitOnSignal;
    SampleForm first;
    first.Load();
    first.Show();
    SampleForm second;
    second.Load();
    second.Show();
    QTimer::singleShot(0, &context, [] { std::raise(SIGTERM); });
    EXPECT_THROW(Run(), ProgramEnded);
    EXPECT_EQ(first.unloads, 1);
    EXPECT_EQ(second.unloads, 1);
}

TEST_F(QuitOnSignalTest, openBox_closedFirstWithItsCloseAnswer_thenTheWindow) {
    gui::QuitOnSignal quitOnSignal;
    SampleForm form;
    form.Load();
    form.Show();
    form.go.Click = [&form] {
        const MsgResult answer = MsgBox("Go on?", MsgButtons::YesNo, MsgIcon::Question);
        form.events.push_back(std::string(answer == MsgResult::No ? "No" : "not No") +
                              ", unloads " + std::to_string(form.unloads));
    };
    OnNextModal([](QWidget*) { std::raise(SIGTERM); });
    QTimer::singleShot(0, &context, [&form] { Click(gui::WidgetOf(form.go)); });
    EXPECT_THROW(Run(), ProgramEnded);
    // The box answered as its close button makes it answer, before the window went.
    EXPECT_THAT(form.events, ::testing::Contains("No, unloads 0"));
    EXPECT_EQ(form.unloads, 1);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(QuitOnSignalTest, formKeepsItsWindow_programGoesOn) {
    gui::QuitOnSignal quitOnSignal;
    SampleForm form;
    form.keepOnClose = true;
    form.Load();
    form.Show();
    QTimer::singleShot(0, &context, [] { std::raise(SIGTERM); });
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&form] {
        if (form.unloads > 0) {
            QApplication::exit(7);
        }
    });
    watch.start(10);
    EXPECT_EQ(Run(), 7);
    EXPECT_EQ(form.unloads, 1);
    EXPECT_TRUE(form.Loaded());
    ASSERT_NE(gui::WindowOf(form), nullptr);
    EXPECT_TRUE(gui::WindowOf(form)->isVisible());
}

TEST_F(QuitOnSignalTest, noWindowShown_programEndsThroughEnd) {
    gui::QuitOnSignal quitOnSignal;
    SampleForm background; // loaded, never shown, its timer keeping the loop going
    background.Load();
    background.ticker.SetEnabled(true);
    QTimer::singleShot(0, &context, [] { std::raise(SIGTERM); });
    EXPECT_THROW(Run(), ProgramEnded);
}

TEST_F(QuitOnSignalTest, gone_signalsHandledAsBefore) {
    struct sigaction record {};
    record.sa_handler = RecordSignal;
    sigemptyset(&record.sa_mask);
    struct sigaction previous {};
    ASSERT_EQ(sigaction(SIGTERM, &record, &previous), 0);
    {
        gui::QuitOnSignal quitOnSignal;
        struct sigaction during {};
        sigaction(SIGTERM, nullptr, &during);
        EXPECT_NE(during.sa_handler, RecordSignal);
    }
    struct sigaction after {};
    sigaction(SIGTERM, nullptr, &after);
    EXPECT_EQ(after.sa_handler, RecordSignal);
    recordedSignal = 0;
    std::raise(SIGTERM);
    EXPECT_EQ(recordedSignal, SIGTERM);
    sigaction(SIGTERM, &previous, nullptr);
}

TEST_F(QuitOnSignalTest, secondAtATime_refused) {
    gui::QuitOnSignal quitOnSignal;
    EXPECT_THROW(gui::QuitOnSignal(), std::logic_error);
}

} // namespace
} // namespace guitest
