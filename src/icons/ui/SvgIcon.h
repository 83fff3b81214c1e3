#pragma once

#include <QColor>
#include <QPixmap>
#include <QSize>
#include <QString>

// A picture of the built-in icon set (":/icons/NAME.svg"), rendered at the size given in
// device-independent pixels and sharp on high-density screens. A valid colour replaces the
// picture's "currentColor" (opaque colours only); the rotation, in degrees, turns it
// clockwise about its centre. Rendered pictures are kept. A null pixmap for an unknown name.
QPixmap SvgIconPixmap(const QString& name, const QSize& size, const QColor& color = QColor(), qreal rotation = 0);
