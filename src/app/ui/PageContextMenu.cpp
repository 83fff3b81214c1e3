/*
 * Builds the page menu by adding the program's commands to the menu the engine's view supplies.
 * Reload, select all, cut and copy act on the view passed in; saving the page and the developer
 * tools go through this object's own commands, which look up the current tab. Entries for a
 * picture or a link appear only when data reports one.
 */
#include "app/ui/PageCommands.h"

#include "browser/ui/BrowserTab.h"
#include "browser/ui/TabManager.h"
#include "common/ui/MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QMenu>

// The engine's own entries first, then the program's.
QMenu* TPageCommands::BuildContextMenu(TabView* view, const ContextMenuData& data)
{
    QMenu* menu = view->CreateStandardContextMenu(m_window, data);
    menu->setObjectName(QStringLiteral("PageContextMenu"));
    // The view may close while the menu is open; its entries then do nothing.
    QPointer<TabView> target(view);
    const auto add = [menu](const QString& caption, int id, auto&& action) {
        QAction* item = menu->addAction(caption);
        item->setData(id);
        // With the menu as context object, the connection ends when the menu is freed.
        QObject::connect(item, &QAction::triggered, menu, action);
        return item;
    };
    menu->addSeparator();
    add(QStringLiteral("刷新"), 10, [target] {
        if (target)
            target->Navigation().Reload();
    });
    // Where the engine's own entry is in the menu already, it is not repeated.
    if (!TabView::ShowsEngineEntry(data, EngineCommand::SelectAll))
        add(QStringLiteral("全选"), 11, [target] {
            if (target)
                target->Source().SelectAll();
        });
    if (!TabView::ShowsEngineEntry(data, EngineCommand::Cut))
        add(QStringLiteral("剪切"), 14, [target] {
            if (target)
                target->Source().Cut();
        });
    if (!TabView::ShowsEngineEntry(data, EngineCommand::Copy))
        add(QStringLiteral("复制"), 15, [target] {
            if (target)
                target->Source().Copy();
        });
    menu->addSeparator();
    add(QStringLiteral("添加到收藏夹"), 12, [this] { Q_EMIT AddToFavoritesRequested(); });
    add(QStringLiteral("网页另存为"), 13, [this] { SavePage(); });
    if (data.isImage) {
        // Copied because the actions run later, when the caller's data may no longer exist.
        const QUrl image = data.imageUrl;
        menu->addSeparator();
        add(QStringLiteral("图片另存为..."), 16, [this, image] { SaveImage(image); });
        add(QStringLiteral("复制图片地址"), 17, [image] { QApplication::clipboard()->setText(image.toString()); });
        add(QStringLiteral("在新标签中打开图片"), 18, [this, image] {
            if (!m_tabs.IsClosing())
                m_tabs.OpenInNewTab(image.toString());
        });
    }
    if (data.isLink) {
        const QUrl link = data.linkUrl;
        menu->addSeparator();
        add(QStringLiteral("复制链接地址"), 21, [link] { QApplication::clipboard()->setText(link.toString()); });
    }
    menu->addSeparator();
    // add() returns the new action, so the entry can be shown greyed out for an engine without
    // developer tools.
    add(QStringLiteral("审查元素"), 19, [this] { ToggleDevTools(); })->setEnabled(view->DevTools().Supported());
    return menu;
}
