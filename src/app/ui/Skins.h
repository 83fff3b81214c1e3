#pragma once

#include <QColor>
#include <QString>

// The ten skins, one per swatch colour of the skin chooser.
inline constexpr int kSkinCount = 10;

// The swatch's fill colour; index 0 for an index out of range.
QColor SkinColor(int index);
// The window's style sheet built from the swatch colour.
QString SkinStyleSheet(int index);
// The colours of the owner-drawn tab strip under that skin.
struct SkinTabColors {
    QColor active;
    QColor inactive;
    QColor border;
    QColor text;
};
SkinTabColors SkinTabColorsOf(int index);
