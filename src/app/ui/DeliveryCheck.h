#pragma once

#include <QEvent>
#include <QPointer>

class QWidget;

// The object or one of its parents is the widget.
bool IsInside(const QObject* object, const QWidget* ancestor);

// Tells the shortcut hook whether it saw an input event already: Qt offers one event again
// to every parent it climbs to, and the Chromium view hands unused keys back as copies.
class TDeliveryCheck {
public:
    bool IsRepeat(QObject* watched, QEvent* event);

private:
    const QEvent* m_lastEvent = nullptr;
    QPointer<QObject> m_lastReceiver;
    int m_lastType = 0;
    ulong m_lastTimestamp = 0;
    ulong m_lastKeyTimestamp = 0;
    int m_lastKeyType = 0;
    int m_lastKey = 0;
};
