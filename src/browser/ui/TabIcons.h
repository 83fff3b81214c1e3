#pragma once

#include <QPixmap>
#include <QString>

// The small pictures of the tab strip and the address box, drawn once and kept.

// ImageListOther: 0 a loading page (one of eight turning frames), 1 the options page.
QPixmap LoadingIcon(int frame);
QPixmap OptionsIcon();
// bsPngImageList1: "FavIcon", "TabCloseNormal", "TabCloseMove", "UrlEarth", "UrlLock".
QPixmap PngImage(const QString& name);
// ImageListKernel: 0 Chromium, 1 IE.
QPixmap KernelIcon(int engine);
// A page's own icon file read as an icon or, failing that, as an image; null otherwise.
QPixmap LoadTabIconFile(const QString& file);
