/*
 * Lists every picture with its file name, pixel size and drawing function, and renders one by
 * drawing it over a fully transparent, premultiplied ARGB image with antialiasing, smooth text and
 * smooth scaling turned on. The list is built once, on the first call, and kept for the life of
 * the program. Render passes the painter and the picture's own size to its draw function, so each
 * drawing scales to that size.
 */
#include "Drawings.h"
#include "Picture.h"

#include <QPainter>

namespace assets {

const std::vector<Picture>& AllPictures() {
    // Sizes are those of the controls showing them: 15 twips to the pixel.
    static const std::vector<Picture> pictures = {
        {"search.png", {65, 52}, DrawSearchTab},
        {"featured.png", {44, 52}, DrawFeaturedTab},
        {"ipod.png", {30, 46}, DrawIPodTab},
        {"settings.png", {53, 52}, DrawSettingsTab},
        {"tab-bar.png", {585, 121}, DrawTabBarLines},
        {"go.png", {57, 23}, DrawSearchButton},
        {"search-small.png", {19, 15}, DrawSearchSmall},
        {"itunes-small.png", {17, 19}, DrawITunesSmall},
        {"ipod-small.png", {14, 19}, DrawIPodSmall},
        {"splash.png", {557, 127}, DrawSplash},
        {"background.png", {586, 548}, DrawBackground},
    };
    return pictures;
}

QImage Render(const Picture& picture) {
    QImage image(picture.size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    picture.draw(painter, picture.size);
    // Painting is ended before the image is returned by value, so the painter no longer works on
    // it.
    painter.end();
    return image;
}

} // namespace assets
