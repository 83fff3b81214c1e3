#include "favorites/ui/FavButton.h"

#include <QMouseEvent>
#include <QTextDocument>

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

void TFavButton::SetHint(const QString& hint)
{
    m_hint = hint;
    // A favorite's name is the user's or a page's text: a tag in it is shown as written.
    setToolTip(Qt::convertFromPlainText(hint, Qt::WhiteSpaceNormal));
    setAccessibleDescription(hint);
}
