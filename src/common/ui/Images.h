#pragma once

#include <QImage>
#include <QSize>
#include <QString>

class QLabel;
class QWidget;

// A 24-bit picture of the source image scaled so that its longer side is `size`, the image
// drawn inside a one-pixel white margin; written to the target as BMP when `save` is set.
// A null image when the target exists already or the source cannot be read.
QImage MakeThumbnail(const QString& sourceFile, const QString& targetFile, int size, bool save);

// The widget as it shows now, written as JPEG of quality 90.
bool SnapshotWindow(QWidget* window, const QString& targetFile);

// Loads a picture (a Qt resource path or file) into the label when the type is "JPEG",
// "BMP", "GIF" or "PNG"; other types leave the label unchanged.
bool LoadPictureFromResource(QLabel* label, const QString& name, const QString& type);

// Width and height of the primary display in device pixels; 0 and 0 without a display.
QSize GetScreenSize();
