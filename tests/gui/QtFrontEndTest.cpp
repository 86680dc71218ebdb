// The front end's own run: the application loop ends when nothing of the program is left,
// and the program's end raised inside a handler comes out of Run.
#include "GuiTest.h"
#include "TestForms.h"

#include "gui/QtFrontEnd.h"
#include "platform/App.h"

#include <QApplication>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <system_error>

using namespace platform;

namespace guitest {
namespace {

class QtFrontEndTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        // Ends a Run that did not end by itself, so that a failing test does not hang.
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, [] { QApplication::exit(99); });
    }
    void Deadline() { deadline.start(3000); }
    QTimer deadline;
    QObject context; // the test's own single shots go with the test
};

TEST_F(QtFrontEndTest, run_lastWindowClosedByUser_returns) {
    SampleForm form;
    form.Load();
    form.Show();
    QTimer::singleShot(50, &context, [&] { gui::WindowOf(form)->close(); });
    Deadline();
    EXPECT_EQ(gui::QtFrontEnd::Current()->Run(), 0);
    EXPECT_FALSE(form.Loaded());
}

TEST_F(QtFrontEndTest, run_windowClosedWhileTimerRuns_goesOn) {
    SampleForm form;
    form.Load();
    form.Show();
    SampleForm background; // loaded, never shown, its timer running
    background.Load();
    background.ticker.SetEnabled(true);
    QTimer::singleShot(50, &context, [&] { gui::WindowOf(form)->close(); });
    Deadline();
    QTimer::singleShot(300, &context, [] { QApplication::exit(7); });
    EXPECT_EQ(gui::QtFrontEnd::Current()->Run(), 7);
    EXPECT_GT(background.ticks, 5);
}

TEST_F(QtFrontEndTest, run_endInsideHandler_comesOutOfRun) {
    // The fixture's End() throws ProgramEnded.
    SampleForm form;
    form.Load();
    form.Show();
    form.go.Click = [] { End(); };
    QTimer::singleShot(50, &context, [&] { Click(gui::WidgetOf(form.go)); });
    Deadline();
    EXPECT_THROW(gui::QtFrontEnd::Current()->Run(), ProgramEnded);
}

TEST_F(QtFrontEndTest, end_insideHandlerWithDefaultEnd_exitsProcessCleanly) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Platform().EndExitsProcess();
            // This process's own test folder goes on the way out: no fixture ends here.
            AtEnd([folder = temp.Path()] {
                std::error_code ec;
                std::filesystem::remove_all(folder, ec);
            });
            // The global instance is destroyed on the way out, after End.
            SampleForm& form = FormInstance<SampleForm>::Get();
            form.Show();
            form.ticker.SetEnabled(true);
            form.go.Click = [] { End(); };
            Click(gui::WidgetOf(form.go));
            std::exit(3); // End did not end the process
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace guitest
