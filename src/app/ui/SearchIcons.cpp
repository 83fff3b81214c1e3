#include "app/ui/SearchIcons.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QPainter>

QPixmap SearchEngineIcon(int engine)
{
    static QHash<int, QPixmap> cache;
    if (const auto it = cache.constFind(engine); it != cache.constEnd())
        return *it;
    struct Badge {
        QColor color;
        QString letter;
    };
    static const Badge badges[] = {
        { QColor(0x19, 0xb9, 0x55), QStringLiteral("3") },
        { QColor(0x42, 0x85, 0xf4), QStringLiteral("G") },
        { QColor(0x00, 0x80, 0x73), QStringLiteral("b") },
        { QColor(0x29, 0x32, 0xe1), QStringLiteral("du") },
    };
    const Badge& badge = badges[engine >= 0 && engine < 4 ? engine : 3];
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(badge.color);
    painter.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(badge.letter.size() > 1 ? 8 : 11);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, badge.letter);
    painter.end();
    cache.insert(engine, pixmap);
    return pixmap;
}
