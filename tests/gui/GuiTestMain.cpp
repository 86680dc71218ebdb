// One QApplication for the whole executable, on the offscreen platform.
#include "gui/QtFrontEnd.h"
#include "support/TempDir.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>

namespace {
// The offscreen platform says so for every window it cannot raise or resize by hints.
void QuietOffscreenNotes(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (message.startsWith(QStringLiteral("This plugin does not support"))) {
        return;
    }
    if (type != QtDebugMsg) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
    }
}
} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    qInstallMessageHandler(QuietOffscreenNotes);
    ::testing::InitGoogleTest(&argc, argv);
    // Without a runtime folder Qt makes one of its own in the temporary folder and leaves it
    // there; the run gets a private one that goes with it (static: a test process that ends
    // through exit removes it too).
    static std::optional<testsupport::TempDir> runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        runtime.emplace();
        qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime->Path().string()));
    }
    int result = 0;
    {
        gui::QtFrontEnd frontEnd(argc, argv);
        result = RUN_ALL_TESTS();
    }
    return result;
}
