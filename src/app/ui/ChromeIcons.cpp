#include "app/ui/ChromeIcons.h"

#include "icons/ui/SvgIcon.h"

#include <QPixmap>

QIcon ChromeIcon(const QString& name, const QColor& color)
{
    QPixmap pixmap = SvgIconPixmap(QStringLiteral("chrome/") + name, QSize(18, 18), color);
    if (pixmap.isNull()) {
        // An unknown name still takes the button's icon room, as a known one does.
        pixmap = QPixmap(18, 18);
        pixmap.fill(Qt::transparent);
    }
    return QIcon(pixmap);
}
