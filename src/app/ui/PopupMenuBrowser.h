#pragma once

#include <QMenu>

class TMainMenu;

// bsSkinPopupMenuBrowser1: a pop-up copy of the main menu's commands. Each copy acts through
// its original and follows its caption, enabled state and visibility; the copies are named
// "NPop" + the original's name without its leading "N" (NPopPageZoom for NPageZoom).
class TPopupMenuBrowser : public QMenu {
    Q_OBJECT
public:
    TPopupMenuBrowser(TMainMenu* original, QWidget* parent);

    // The copy of the original item or submenu of that name, or nullptr.
    QAction* Copy(const QString& originalName) const;

private:
    void CopyMenu(QMenu* from, QMenu* to);
    void Mirror(QAction* from, QAction* to);
};
