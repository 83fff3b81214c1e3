/*
 * Animates an arc by stepping a frame counter on a timer and repainting; the timer's state also
 * serves as the running state.
 */
#include "history/ui/BusyIndicator.h"

#include <QPainter>

namespace {
constexpr int kFrames = 12;
}

TBusyIndicator::TBusyIndicator(QWidget* parent, int size)
    : QWidget(parent)
{
    setFixedSize(size, size);
    setAccessibleName(QStringLiteral("正在加载"));
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_frame = (m_frame + 1) % kFrames;
        update();
    });
    hide();
}

void TBusyIndicator::Start(int speedPercent)
{
    // At 300 percent this is 100000 / (12 * 300) = 27 ms a frame; the inner qMax prevents a
    // division by zero.
    m_timer.start(qMax(10, 1000 * 100 / (kFrames * qMax(1, speedPercent))));
    show();
    raise();
}

void TBusyIndicator::Stop()
{
    m_timer.stop();
    hide();
}

void TBusyIndicator::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
    p.setPen(QPen(QColor(0xd0, 0xd0, 0xd0), 2));
    p.drawEllipse(box);
    p.setPen(QPen(QColor(0x2f, 0x80, 0xed), 2, Qt::SolidLine, Qt::RoundCap));
    // Qt counts sixteenths of a degree counter-clockwise, so the negative start turns the arc
    // clockwise, 30 degrees a frame.
    p.drawArc(box, -m_frame * (360 / kFrames) * 16, 110 * 16);
}
