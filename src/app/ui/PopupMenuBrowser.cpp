/*
 * Builds a second set of the main menu's commands by walking its five menus once, at construction.
 * Choosing a copy triggers the original, and a change to an original is carried over to its copy
 * through Mirror.
 */
#include "app/ui/PopupMenuBrowser.h"

#include "app/ui/MainMenu.h"

namespace {

QString CopyName(const QString& name)
{
    // "NFile" becomes "NPopFile"; a name without the leading "N", such as "Zoom", becomes
    // "NPopZoom".
    return name.startsWith(QLatin1Char('N')) ? QStringLiteral("NPop") + name.mid(1) : QStringLiteral("NPop") + name;
}

} // namespace

TPopupMenuBrowser::TPopupMenuBrowser(TMainMenu* original, QWidget* parent)
    : QMenu(parent)
{
    setObjectName(QStringLiteral("bsSkinPopupMenuBrowser1"));
    for (QMenu* menu : { original->NFile, original->NFavorite, original->NView, original->NTools, original->NHelp }) {
        QMenu* copy = addMenu(menu->title());
        copy->setObjectName(CopyName(menu->objectName()));
        // Copy() searches for actions, not menus, so a submenu is found only because its action
        // bears the name too.
        copy->menuAction()->setObjectName(copy->objectName());
        CopyMenu(menu, copy);
    }
}

void TPopupMenuBrowser::CopyMenu(QMenu* from, QMenu* to)
{
    for (QAction* item : from->actions()) {
        if (item->isSeparator()) {
            Mirror(item, to->addSeparator());
        } else if (QMenu* sub = item->menu()) {
            QMenu* copy = to->addMenu(sub->title());
            copy->setObjectName(CopyName(sub->objectName()));
            copy->menuAction()->setObjectName(copy->objectName());
            Mirror(item, copy->menuAction());
            CopyMenu(sub, copy);
        } else {
            QAction* copy = to->addAction(item->text());
            copy->setObjectName(CopyName(item->objectName()));
            Mirror(item, copy);
            connect(copy, &QAction::triggered, item, &QAction::trigger);
        }
    }
}

void TPopupMenuBrowser::Mirror(QAction* from, QAction* to)
{
    const auto follow = [from, to] {
        to->setText(from->text());
        to->setEnabled(from->isEnabled());
        to->setVisible(from->isVisible());
    };
    follow();
    // The context object is the copy, so deleting it ends the connection and the lambda cannot
    // reach a dead pointer.
    connect(from, &QAction::changed, to, follow);
}

QAction* TPopupMenuBrowser::Copy(const QString& originalName) const
{
    return findChild<QAction*>(CopyName(originalName));
}
