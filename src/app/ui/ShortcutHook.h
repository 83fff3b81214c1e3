#pragma once

#include "app/ui/DeliveryCheck.h"

#include <QObject>

class QKeyEvent;
class QPoint;
class TFormMain;

// The browser's keyboard and mouse hook: it sees every input event of the window before the
// widget under it, runs the shortcuts (unless "禁用所有快捷键" is on), and moves and resizes
// the frameless window from its title strip and its edges.
class TShortcutHook : public QObject {
    Q_OBJECT
public:
    explicit TShortcutHook(TFormMain& window);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool HandleKey(QObject* watched, QKeyEvent* event);
    bool HandleMouse(QObject* watched, QEvent* event);
    void UpdateBorderCursor(const QPoint& globalPos);

    TFormMain& m_window;
    TDeliveryCheck m_deliveries;
    bool m_borderCursor = false;
};
