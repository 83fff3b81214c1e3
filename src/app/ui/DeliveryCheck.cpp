#include "app/ui/DeliveryCheck.h"


#include <QKeyEvent>
#include <QWidget>

bool IsInside(const QObject* object, const QWidget* ancestor)
{
    for (const QObject* o = object; o; o = o->parent()) {
        if (o == ancestor)
            return true;
    }
    return false;
}

bool TDeliveryCheck::IsRepeat(QObject* watched, QEvent* event)
{
    // The hook sees one delivery once, although Qt offers the same event again to every
    // parent it climbs to, and although the Chromium view hands unused keys back as copies.
    // A new event may reuse the old one's address, so the climb is told by the receiver
    // being a parent of the last one, with the same type and time stamp.
    const auto* input = static_cast<const QInputEvent*>(event);
    if (event == m_lastEvent && event->type() == m_lastType && input->timestamp() == m_lastTimestamp && m_lastReceiver
        && watched != m_lastReceiver && IsInside(m_lastReceiver, static_cast<QWidget*>(watched))) {
        m_lastReceiver = watched;
        return true;
    }
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->timestamp() != 0 && key->timestamp() == m_lastKeyTimestamp && key->type() == m_lastKeyType
            && key->key() == m_lastKey)
            return true;
        m_lastKeyTimestamp = key->timestamp();
        m_lastKeyType = key->type();
        m_lastKey = key->key();
    }
    m_lastEvent = event;
    m_lastType = event->type();
    m_lastTimestamp = input->timestamp();
    m_lastReceiver = watched;
    return false;
}
