#include "app/ui/ChromeIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QtMath>

#include <cmath>

namespace {

void DrawArrow(QPainter& p, bool left)
{
    const qreal s = left ? 1 : -1;
    QPainterPath path;
    path.moveTo(9 - s * 5, 9);
    path.lineTo(9 + s * 5, 9);
    p.drawPath(path);
    p.drawLine(QPointF(9 - s * 5, 9), QPointF(9 - s * 1, 5));
    p.drawLine(QPointF(9 - s * 5, 9), QPointF(9 - s * 1, 13));
}

void DrawLogo(QPainter& p)
{
    QLinearGradient gradient(0, 0, 18, 18);
    gradient.setColorAt(0, QColor(0x3d, 0x9b, 0xf2));
    gradient.setColorAt(1, QColor(0x1a, 0x5f, 0xc9));
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    p.drawEllipse(QRectF(1, 1, 16, 16));
    p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(5, 5, 7.5, 7.5));
    p.drawLine(QPointF(11.2, 11.2), QPointF(13.5, 13.5));
}

} // namespace

QIcon ChromeIcon(const QString& name, const QColor& color)
{
    QPixmap pixmap(18, 18);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    if (name == QLatin1String("back")) {
        DrawArrow(p, true);
    } else if (name == QLatin1String("forward")) {
        DrawArrow(p, false);
    } else if (name == QLatin1String("refresh")) {
        p.drawArc(QRectF(3.5, 3.5, 11, 11), 60 * 16, 290 * 16);
        p.drawLine(QPointF(12.5, 2.5), QPointF(12.6, 5.6));
        p.drawLine(QPointF(12.6, 5.6), QPointF(9.6, 5.9));
    } else if (name == QLatin1String("stop") || name == QLatin1String("close")) {
        const qreal a = name == QLatin1String("close") ? 5 : 4.5;
        p.drawLine(QPointF(a, a), QPointF(18 - a, 18 - a));
        p.drawLine(QPointF(18 - a, a), QPointF(a, 18 - a));
    } else if (name == QLatin1String("home")) {
        QPainterPath roof;
        roof.moveTo(2.5, 9);
        roof.lineTo(9, 3);
        roof.lineTo(15.5, 9);
        p.drawPath(roof);
        p.drawPolyline(QPolygonF({ QPointF(4.5, 8), QPointF(4.5, 15), QPointF(13.5, 15), QPointF(13.5, 8) }));
        p.drawRect(QRectF(7.5, 11, 3, 4));
    } else if (name == QLatin1String("min")) {
        p.drawLine(QPointF(5, 12.5), QPointF(13, 12.5));
    } else if (name == QLatin1String("max")) {
        p.drawRect(QRectF(4.5, 4.5, 9, 9));
    } else if (name == QLatin1String("restore")) {
        p.drawRect(QRectF(4.5, 6.5, 7, 7));
        p.drawPolyline(QPolygonF({ QPointF(6.5, 4.5), QPointF(13.5, 4.5), QPointF(13.5, 11.5) }));
    } else if (name == QLatin1String("skin")) {
        QPainterPath shirt;
        shirt.moveTo(6, 3.5);
        shirt.lineTo(2.5, 6);
        shirt.lineTo(4.5, 8.5);
        shirt.lineTo(5.5, 8);
        shirt.lineTo(5.5, 14.5);
        shirt.lineTo(12.5, 14.5);
        shirt.lineTo(12.5, 8);
        shirt.lineTo(13.5, 8.5);
        shirt.lineTo(15.5, 6);
        shirt.lineTo(12, 3.5);
        shirt.quadTo(9, 6, 6, 3.5);
        p.drawPath(shirt);
    } else if (name == QLatin1String("search")) {
        p.drawEllipse(QRectF(3.5, 3.5, 8, 8));
        p.drawLine(QPointF(10.5, 10.5), QPointF(14.5, 14.5));
    } else if (name == QLatin1String("star")) {
        QPolygonF star;
        for (int i = 0; i < 10; ++i) {
            const qreal r = i % 2 ? 3 : 6.5;
            const qreal angle = -M_PI / 2 + i * M_PI / 5;
            star << QPointF(9 + r * std::cos(angle), 9.5 + r * std::sin(angle));
        }
        p.drawPolygon(star);
    } else if (name == QLatin1String("go")) {
        p.drawLine(QPointF(3.5, 9), QPointF(14, 9));
        p.drawLine(QPointF(14, 9), QPointF(10, 5));
        p.drawLine(QPointF(14, 9), QPointF(10, 13));
    } else if (name == QLatin1String("menu")) {
        for (qreal y : { 5.0, 9.0, 13.0 })
            p.drawLine(QPointF(4, y), QPointF(14, y));
    } else if (name == QLatin1String("logo")) {
        DrawLogo(p);
    }
    p.end();
    return QIcon(pixmap);
}
