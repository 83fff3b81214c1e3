#pragma once

#include <QEvent>
#include <QObject>

#include <functional>

// An event filter that hands one object's events to a function of its owner; true eats
// the event.
class TEventHook : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<bool(QEvent* event)>;

    TEventHook(QObject* watched, Handler handler)
        : QObject(watched)
        , m_handler(std::move(handler))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override { return m_handler(event); }

private:
    Handler m_handler;
};
