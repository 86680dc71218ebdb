// The pictures drawn into the program's folder by the build: each one there, readable, at the
// size of the control that shows it, and every picture a window names has its file.
#include "mainwindow/orvaneFrm.h"
#include "platform/forms/Form.h"
#include "settings/Loadfrm.h"
#include "settings/settings.h"

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace guitest {
namespace {

// The folder of the built programs, where the pictures are drawn.
std::filesystem::path ProgramBinFolder() {
    if (const char* dir = std::getenv("ORVANE_BIN_DIR"); dir != nullptr && *dir != '\0') {
        return std::filesystem::path(dir) / "bin";
    }
    // Run by hand: the test executables live in <build>/tests.
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return self.parent_path().parent_path() / "bin";
}

QImage LoadPicture(const std::string& name) {
    return QImage(QString::fromStdString((ProgramBinFolder() / name).string()));
}

// Pixels in twips / 15, rounded as the front end places controls.
int Pixels(int twips) {
    return (twips + 7) / 15;
}

TEST(AssetsTest, pictures_inProgramFolder_eachLoadsAtItsSizeWithSomethingDrawn) {
    struct Case {
        const char* name;
        QSize size;
        bool opaque; // a window's picture; icons have a transparent background
    };
    const std::vector<Case> cases = {
        {"search.png", {65, 52}, false},       {"featured.png", {44, 52}, false},
        {"ipod.png", {30, 46}, false},         {"settings.png", {53, 52}, false},
        {"tab-bar.png", {585, 121}, true},     {"go.png", {57, 23}, false},
        {"search-small.png", {19, 15}, false}, {"itunes-small.png", {17, 19}, false},
        {"ipod-small.png", {14, 19}, false},   {"splash.png", {557, 127}, true},
        {"background.png", {586, 548}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(std::filesystem::is_regular_file(ProgramBinFolder() / c.name));
        const QImage image = LoadPicture(c.name).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), c.size);

        int painted = 0;
        int transparent = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const int alpha = qAlpha(image.pixel(x, y));
                painted += alpha > 0 ? 1 : 0;
                transparent += alpha == 0 ? 1 : 0;
            }
        }
        const int area = c.size.width() * c.size.height();
        if (c.opaque) {
            EXPECT_EQ(transparent, 0);
        } else {
            // A real drawing on a clear ground, not an empty or filled rectangle.
            EXPECT_GT(painted, area / 5);
            EXPECT_EQ(qAlpha(image.pixel(0, image.height() - 1)), 0) << "bottom left corner";
        }
    }
}

TEST(AssetsTest, pictures_namedByWindows_haveFilesOfTheirControlsSize) {
    // The windows as the program builds them, not loaded and never shown.
    mainwindow::orvaneFrm mainWindow;
    settings::Loadfrm startWindow;
    settings::settings settingsWindow;

    int named = 0;
    for (const platform::Form* form :
         std::vector<const platform::Form*>{&mainWindow, &startWindow, &settingsWindow}) {
        if (!form->Picture().empty()) {
            SCOPED_TRACE(form->Name() + ": " + form->Picture());
            ++named;
            const QImage image = LoadPicture(form->Picture());
            ASSERT_FALSE(image.isNull());
            EXPECT_EQ(image.size(), QSize(Pixels(form->Width()), Pixels(form->Height())));
        }
        for (const platform::Control* control : form->Controls()) {
            if (control->Picture().empty()) {
                continue;
            }
            SCOPED_TRACE(form->Name() + "." + control->Name() + ": " + control->Picture());
            ++named;
            const QImage image = LoadPicture(control->Picture());
            ASSERT_FALSE(image.isNull());
            const auto& g = control->Geom();
            EXPECT_EQ(image.size(), QSize(Pixels(g.width), Pixels(g.height)));
        }
    }
    // Tabs, button, lyrics view, song list, splash and background.
    EXPECT_GE(named, 11);
}

TEST(AssetsTest, background_everyPixel_lightEnoughForLabelsOverIt) {
    const QImage image = LoadPicture("background.png");
    ASSERT_FALSE(image.isNull());
    int darkest = 255;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            darkest = std::min(darkest, QColor(image.pixel(x, y)).lightness());
        }
    }
    EXPECT_GE(darkest, 230);
}

} // namespace
} // namespace guitest
