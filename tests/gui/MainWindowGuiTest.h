#pragma once
// Fixture for tests that run the main window through the Qt front end: an iPod mapped as e:
// beside an empty c:, a settings file that delivers to Notes from e:, the stand-in service
// configured, and every window the tests open closed at the end.
#include "GuiTest.h"

#include "support/StandIn.h"

#include <QString>
#include <QWidget>

#include <filesystem>
#include <memory>

namespace guitest {

class MainWindowGuiTest : public GuiTest {
protected:
    void TearDown() override;

    // Makes the demo iPod (by the demo tool) in the test's folder as ipod.
    void MakeDemoIPod();
    // Maps c: and ipod as e:, writes settings.set (Notes, not the same drive, e:) and starts
    // and configures the stand-in service as site.
    void UseIPodAndStandIn();
    // The program's pictures, copied into the program's folder as they lie beside the program.
    void CopyProgramPictures();
    // Replaces a search box's text as a user does: a click into the box where it is drawn,
    // select all, then type.
    static void Retype(QWidget* comboWidget, const QString& text);
    // Shows the main window and makes it the active one, as after the program's start.
    static void OpenMainWindow();

    std::filesystem::path ipod;
    std::unique_ptr<testsupport::StandIn> site;
};

} // namespace guitest
