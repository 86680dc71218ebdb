#pragma once
// One picture of the program: its file name, its size in pixels and how it is drawn.
#include <QImage>
#include <QSize>

#include <functional>
#include <string>
#include <vector>

class QPainter;

namespace assets {

struct Picture {
    std::string fileName;
    QSize size;
    // Draws into an antialiased painter over a fully transparent image of that size.
    std::function<void(QPainter&, const QSize&)> draw;
};

// Every picture the forms name.
const std::vector<Picture>& AllPictures();

// The picture drawn into a new image.
QImage Render(const Picture& picture);

} // namespace assets
