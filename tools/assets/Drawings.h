#pragma once
// The drawing of each picture, over a transparent image of the given size.
#include <QSize>

class QPainter;

namespace assets {

// Tab bar.
void DrawSearchTab(QPainter& painter, const QSize& size);
void DrawFeaturedTab(QPainter& painter, const QSize& size);
void DrawIPodTab(QPainter& painter, const QSize& size);
void DrawSettingsTab(QPainter& painter, const QSize& size);
// The tab bar: its colour and its five separator lines.
void DrawTabBarLines(QPainter& painter, const QSize& size);

// Button face and the small pictures of the lyrics view and the song list.
void DrawSearchButton(QPainter& painter, const QSize& size);
void DrawSearchSmall(QPainter& painter, const QSize& size);
void DrawITunesSmall(QPainter& painter, const QSize& size);
void DrawIPodSmall(QPainter& painter, const QSize& size);

// Windows.
void DrawSplash(QPainter& painter, const QSize& size);
void DrawBackground(QPainter& painter, const QSize& size);

} // namespace assets
