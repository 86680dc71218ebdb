// orvane-assets: draws the program's pictures as PNG files into the folder it is given.
#include "Picture.h"

#include <QByteArray>
#include <QDir>
#include <QGuiApplication>
#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstdio>

namespace {
// Qt's notes about the session (no runtime folder, no display) mean nothing to a build step.
void QuietSessionNotes(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtDebugMsg || message.startsWith(QStringLiteral("QStandardPaths:"))) {
        return;
    }
    std::fprintf(stderr, "%s\n", qPrintable(message));
}
} // namespace

int main(int argc, char** argv) {
    // Fonts need a GUI application; no display is needed or wanted.
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    qInstallMessageHandler(QuietSessionNotes);
    QGuiApplication app(argc, argv);

    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2 || args[1].startsWith(QLatin1Char('-'))) {
        std::fprintf(stderr, "usage: orvane-assets <folder>\n"
                             "Writes the program's pictures (PNG) into the folder.\n");
        return 2;
    }
    const QDir folder(args[1]);
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "orvane-assets: cannot create %s\n", qPrintable(args[1]));
        return 1;
    }

    int failures = 0;
    for (const assets::Picture& picture : assets::AllPictures()) {
        const QString path = folder.filePath(QString::fromStdString(picture.fileName));
        // Written beside the old file and renamed over it: never a half-written picture.
        QSaveFile file(path);
        const QImage image = assets::Render(picture);
        if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit()) {
            std::fprintf(stderr, "orvane-assets: cannot write %s: %s\n", qPrintable(path),
                         qPrintable(file.errorString()));
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
