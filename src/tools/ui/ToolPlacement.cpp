/*
 * Moves a tool window to the left of its button and keeps it within that screen's available area.
 */
#include "tools/ui/ToolPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void PlaceBesideButton(QWidget* window, const QWidget* button)
{
    if (!window || !button)
        return;
    const QPoint origin = button->mapToGlobal(QPoint(0, 0));
    const QSize size = window->frameGeometry().size().expandedTo(window->size());
    // A button at x = 1000, 40 wide, and a window 300 wide give x = 660.
    QPoint topLeft(origin.x() - button->width() - size.width(), origin.y() + 25);
    if (const QScreen* screen = QGuiApplication::screenAt(origin)) {
        const QRect area = screen->availableGeometry();
        // For a window wider than the screen, qMax keeps the upper bound from falling below the
        // lower, so the left edge wins.
        topLeft.setX(qBound(area.left(), topLeft.x(), qMax(area.left(), area.right() - size.width())));
        topLeft.setY(qBound(area.top(), topLeft.y(), qMax(area.top(), area.bottom() - size.height())));
    }
    window->move(topLeft);
}
