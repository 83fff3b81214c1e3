#pragma once

#include <QLabel>
#include <QMouseEvent>

// A picture or text label that reports clicks, for the frame's images and link labels.
class TClickLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

Q_SIGNALS:
    void Clicked();
    void Pressed();

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            Q_EMIT Pressed();
        QLabel::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->pos()))
            Q_EMIT Clicked();
        QLabel::mouseReleaseEvent(event);
    }
};
