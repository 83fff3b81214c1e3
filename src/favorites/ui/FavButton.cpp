#include "favorites/ui/FavButton.h"

#include <QMouseEvent>

namespace {
// "bsSkinSpeedButton"
constexpr int kNamePrefixLength = 17;
}

TFavButton::TFavButton(QWidget* parent)
    : QToolButton(parent)
{
}

int TFavButton::Number() const
{
    return objectName().mid(kNamePrefixLength).toInt();
}

void TFavButton::mousePressEvent(QMouseEvent* event)
{
    Q_EMIT MouseDown(event);
    QToolButton::mousePressEvent(event);
}

void TFavButton::mouseMoveEvent(QMouseEvent* event)
{
    Q_EMIT MouseMove(event);
    QToolButton::mouseMoveEvent(event);
}

void TFavButton::mouseReleaseEvent(QMouseEvent* event)
{
    Q_EMIT MouseUp(event);
    QToolButton::mouseReleaseEvent(event);
    Q_EMIT MouseUpDone();
}
