#include "MainWindowGuiTest.h"

#include "gui/QtFrontEnd.h"
#include "mainwindow/orvaneFrm.h"
#include "platform/config/Config.h"
#include "platform/forms/Form.h"
#include "settings/settings.h"
#include "tags/frmTagger.h"

#include <QComboBox>
#include <QLineEdit>

#include <cstdlib>
#include <string>

namespace guitest {

void MainWindowGuiTest::TearDown() {
    platform::FormInstance<tags::frmTagger>::Reset();
    platform::FormInstance<mainwindow::orvaneFrm>::Reset();
    platform::FormInstance<settings::settings>::Reset();
    site.reset();
    GuiTest::TearDown();
}

void MainWindowGuiTest::MakeDemoIPod() {
    const char* bin = std::getenv("ORVANE_BIN_DIR");
    const auto tool =
        std::filesystem::path(bin != nullptr ? bin : ".") / "bin" / "orvane-demo-ipod";
    ipod = temp / "ipod";
    const std::string command = "'" + tool.string() + "' '" + ipod.string() + "' >/dev/null";
    // The tool's output is thrown away; a non-zero exit fails the setup and prints the command.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

void MainWindowGuiTest::UseIPodAndStandIn() {
    std::filesystem::create_directories(temp / "c");
    platform::Config::Instance().Set("Drives",
                                     "c:=" + (temp / "c").string() + ";e:=" + ipod.string());
    // Each entry is TextBox, its name, StartText, the value, EndText and the |<->| separator,
    // every line ending in CR LF.
    testsupport::WriteBytes(
        temp / "settings.set",
        "TextBox\r\nsaveLyricsTo\r\nStartText\r\nNotes\r\nEndText\r\n|<->|\r\n"
        "TextBox\r\nusesame\r\nStartText\r\nNo\r\nEndText\r\n|<->|\r\n"
        "TextBox\r\nipodlocationbackup\r\nStartText\r\ne:\r\nEndText\r\n|<->|\r\n");
    site = std::make_unique<testsupport::StandIn>();
    site->Configure();
}

void MainWindowGuiTest::CopyProgramPictures() {
    const char* bin = std::getenv("ORVANE_BIN_DIR");
    if (bin == nullptr) {
        return;
    }
    std::error_code ec;
    // With the error code, a missing folder gives an empty loop and a failed copy is skipped
    // instead of throwing.
    for (const auto& e :
         std::filesystem::directory_iterator(std::filesystem::path(bin) / "bin", ec)) {
        if (e.path().extension() == ".png") {
            std::filesystem::copy_file(e.path(), temp.Path() / e.path().filename(), ec);
        }
    }
}

void MainWindowGuiTest::Retype(QWidget* comboWidget, const QString& text) {
    auto* combo = qobject_cast<QComboBox*>(comboWidget);
    ASSERT_NE(combo, nullptr);
    // The click lands where the line edit is drawn, so the key presses go to it: Ctrl+A selects
    // the whole text and Backspace clears it.
    Click(combo, combo->lineEdit()->geometry().center());
    Key(Qt::Key_A, {}, Qt::ControlModifier);
    Key(Qt::Key_Backspace);
    Type(text);
}

void MainWindowGuiTest::OpenMainWindow() {
    auto& m = mainwindow::MainWindow();
    m.Show();
    ASSERT_TRUE(WaitUntil([&] { return gui::WindowOf(m) != nullptr; }));
    ASSERT_TRUE(Activate(gui::WindowOf(m)));
}

} // namespace guitest
