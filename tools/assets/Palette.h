#pragma once
// The colours of the program's pictures: the blues of the tab bar and the status line, a
// calm slate for outlines and metal, one warm accent.
#include <QColor>

namespace assets {

inline const QColor kStatusBlue{0x09, 0x7B, 0xC6};
inline const QColor kDeepBlue{0x06, 0x5C, 0x96};
inline const QColor kSkyBlue{0x4F, 0xAE, 0xE6};
inline const QColor kPaleBlue{0xCD, 0xEB, 0xFA};
inline const QColor kTabBar{0xE7, 0xF8, 0xFF};
inline const QColor kSlate{0x4C, 0x61, 0x73};
inline const QColor kDarkSlate{0x33, 0x44, 0x53};
inline const QColor kMidSlate{0x6B, 0x7D, 0x8C};
inline const QColor kLightSlate{0x8A, 0x9B, 0xAA};
inline const QColor kSilver{0xE6, 0xEB, 0xEF};
inline const QColor kTagline{0x5A, 0x6B, 0x7A};
inline const QColor kAmber{0xF5, 0xB7, 0x31};
inline const QColor kDarkAmber{0xC2, 0x85, 0x0C};

} // namespace assets
