#pragma once

#include <QByteArray>

// Whether the bytes hold a picture the icon loaders read: ICO/CUR, PNG, GIF, JPEG, BMP,
// WebP or an SVG document, with a header that is complete and consistent (sizes that are
// not zero, directory entries inside the data). This runs in the core, without an image
// decoder; pixel data itself is not decoded. Text answers such as HTML error pages fail.
bool IsIconPicture(const QByteArray& data);
