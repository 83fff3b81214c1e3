#pragma once

// The program's own window messages: custom event types with fixed numbers, posted with
// QCoreApplication::postEvent. A payload travels inside the event and is owned by it, so
// the receiver frees it by construction.

#include <QEvent>

#include <memory>

enum MessageId : int {
    WM_OPEN_IN_NEW_TAB = 0x7EA,
    WM_REFRESH_FAVORITES = 0x7EB,
    WM_MANAGE_FAVORITES = 0x7EC,
    WM_BOSS_KEY_CHANGED = 0x7ED,
    WM_STARTUP_CONTINUE = 0x7EE,
    WM_FIND_IN_PAGE = 0x7F0,
    WM_DOWNLOAD_FINISHED = 0x7F2,
    WM_FAVICON_READY = 0x7F3,
    WM_POPUP_CREATED = 0x7F4,
    WM_SERVICE_CONFIG = 0x7F5,
    WM_NEW_DOWNLOAD = 0x7F6,
    WM_CLOSE_TAB = 0x7F7,
    WM_IE_POPUP_CREATED = 0x7F8,
    WM_STOP_FIND = 0x7F9,
    WM_AUTH_REQUIRED = 0x7FA,
    // Posted by download workers to the download queue's own receiver.
    WM_DOWNLOAD_PROGRESS = 0x7F1,
};

inline QEvent::Type EventType(MessageId id)
{
    return static_cast<QEvent::Type>(static_cast<int>(id));
}

// A message with two integer parameters and no payload.
class MessageEvent : public QEvent {
public:
    MessageEvent(MessageId id, qint64 wParam = 0, qint64 lParam = 0)
        : QEvent(EventType(id))
        , m_wParam(wParam)
        , m_lParam(lParam)
    {
    }
    MessageId Id() const { return static_cast<MessageId>(static_cast<int>(type())); }
    qint64 WParam() const { return m_wParam; }
    qint64 LParam() const { return m_lParam; }

private:
    qint64 m_wParam;
    qint64 m_lParam;
};

// A message that carries a record; the event owns it.
template <typename T>
class PayloadEvent : public MessageEvent {
public:
    PayloadEvent(MessageId id, std::unique_ptr<T> payload, qint64 lParam = 0)
        : MessageEvent(id, 0, lParam)
        , m_payload(std::move(payload))
    {
    }
    T* Payload() const { return m_payload.get(); }
    std::unique_ptr<T> TakePayload() { return std::move(m_payload); }

private:
    std::unique_ptr<T> m_payload;
};
