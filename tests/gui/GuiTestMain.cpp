// One QApplication for the whole executable, on the offscreen platform.
#include "gui/QtFrontEnd.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <gtest/gtest.h>

#include <cstdio>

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
    gui::QtFrontEnd frontEnd(argc, argv);
    return RUN_ALL_TESTS();
}
