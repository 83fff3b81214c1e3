/*
 * Builds the whole menu bar in one pass in the constructor and publishes the menus and items as
 * public members, so that other classes can connect, enable or hide them. Nothing is connected
 * here: an item does nothing until its user attaches to triggered. DisableMissingWindows is a
 * separate step that needs the finished menus and greys a fixed set of items. TMainTools enables
 * two of these again while it is constructed, so the greying has to come first.
 */
#include "app/ui/MainMenu.h"


#include <QAction>
#include <QMenu>
#include <QMenuBar>

TMainMenu::TMainMenu(QMenuBar* bar)
    : QObject(bar)
{
    setObjectName(QStringLiteral("bsSkinMainMenu1"));
    // The menu bar owns the menus it adds, so the members only point to them. The object name is a
    // fixed identifier for look-ups and style sheets, apart from the caption the user reads.
    const auto menu = [bar](const char* name, const QString& caption) {
        QMenu* result = bar->addMenu(caption);
        result->setObjectName(QString::fromLatin1(name));
        return result;
    };

    NFile = menu("NFile", QStringLiteral("文件"));
    NNewTab = Item(NFile, "NNewTab", QStringLiteral("新建标签"), QStringLiteral("Ctrl+T"));
    NNewTabWindows = Item(NFile, "NNewTabWindows", QStringLiteral("新建窗口"), QStringLiteral("Ctrl+N"));
    NFile->addSeparator();
    NSave = Item(NFile, "NSave", QStringLiteral("保存网页"));
    NSaveImage = Item(NFile, "NSaveImage", QStringLiteral("保存网页为图片（请切换到IE内核）"));
    // Kept in a member, unlike the plain separators, because its visibility is switched on its
    // own; it starts hidden.
    NSaveImageSeparator = NFile->addSeparator();
    NSaveImageSeparator->setVisible(false);
    // A submenu belongs to NFile and not to the bar, so the helper above can't make it and its
    // object name is set by hand.
    NPrintMenu = NFile->addMenu(QStringLiteral("打印"));
    NPrintMenu->setObjectName(QStringLiteral("NPrintMenu"));
    NPrint = Item(NPrintMenu, "NPrint", QStringLiteral("打印"));
    NPrintPreview = Item(NPrintMenu, "NPrintPreview", QStringLiteral("打印预览（请切换到IE内核）"));
    NPageSetup = Item(NPrintMenu, "NPageSetup", QStringLiteral("页面设置（请切换到IE内核）"));
    NFile->addSeparator();
    NCloseTab = Item(NFile, "NCloseTab", QStringLiteral("关闭窗口"), QStringLiteral("Ctrl+W"));

    NFavorite = menu("NFavorite", QStringLiteral("收藏"));
    NFavoriteAdd = Item(NFavorite, "NFavoriteAdd", QStringLiteral("添加到收藏夹..."), QStringLiteral("Ctrl+D"));
    NFavoriteManage = Item(NFavorite, "NFavoriteManage", QStringLiteral("整理收藏夹..."), QStringLiteral("Ctrl+M"));
    NFavorite->addSeparator();
    NExportImport = Item(NFavorite, "NExportImport", QStringLiteral("导入/导出..."));
    NFavorite->addSeparator();
    NFavView = Item(NFavorite, "NFavView", QStringLiteral("显示收藏夹/收起收藏夹"), QStringLiteral("Ctrl+B"));
    // Nothing follows this separator yet. QMenu by default does not draw a separator at the end,
    // so it shows once entries are appended below it.
    NFavorite->addSeparator();

    NView = menu("NView", QStringLiteral("查看"));
    // A second action with the same caption and key text as NFavView: a change of state or a
    // connection has to be made on both.
    NFavViewHide = Item(NView, "NFavViewHide", QStringLiteral("显示收藏夹/收起收藏夹"), QStringLiteral("Ctrl+B"));
    NView->addSeparator();
    NChangeSkin = Item(NView, "NChangeSkin", QStringLiteral("换肤"));
    NView->addSeparator();
    NFind = Item(NView, "NFind", QStringLiteral("当前网页查找..."), QStringLiteral("Ctrl+F"));
    NView->addSeparator();
    NPageZoom = NView->addMenu(QStringLiteral("页面缩放"));
    NPageZoom->setObjectName(QStringLiteral("NPageZoom"));
    // The key is part of the caption here, set off by spaces instead of a tab, so it is not moved
    // to the shortcut column.
    NZoomIn = Item(NPageZoom, "NZoomIn", QStringLiteral("放大    Ctrl + +"));
    NZoomOut = Item(NPageZoom, "NZoomOut", QStringLiteral("缩小    Ctrl + -"));
    NZoomRestore = Item(NPageZoom, "NZoomRestore", QStringLiteral("还原    Ctrl + 0"));
    NZoomSeparator = NView->addSeparator();
    NZoomSeparator->setVisible(false);
    NFullScreen = Item(NView, "NFullScreen", QStringLiteral("全屏显示/退出全屏"), QStringLiteral("F11"));
    NFullScreen->setVisible(false);

    NTools = menu("NTools", QStringLiteral("工具"));
    NDownManage = Item(NTools, "NDownManage", QStringLiteral("下载管理..."));
    NTools->addSeparator();
    NDeleteCache = Item(NTools, "NDeleteCache", QStringLiteral("清除浏览痕迹..."));
    NViewHistory = Item(NTools, "NViewHistory", QStringLiteral("浏览历史管理..."));
    NTools->addSeparator();
    NDevelopTool = Item(NTools, "NDevelopTool", QStringLiteral("开发人员工具"), QStringLiteral("F12"));
    NTools->addSeparator();
    NInternetOption = Item(NTools, "NInternetOption", QStringLiteral("Internet 选项"));
    NOption = Item(NTools, "NOption", QStringLiteral("选项"));

    NHelp = menu("NHelp", QStringLiteral("帮助"));
    NOfficialWebsite = Item(NHelp, "NOfficialWebsite", QStringLiteral("官网"));
    NTieba = Item(NHelp, "NTieba", QStringLiteral("贴吧"));
    NHelp->addSeparator();
    About = Item(NHelp, "About", QStringLiteral("关于..."));
}

// Joins caption and key with a tab, which QMenu draws as a right-hand column: "官网" stays as it is,
// while "选项" with "F2" would become "选项", tab, "F2". No setShortcut is called, so the action
// itself does not react to the key.
QAction* TMainMenu::Item(QMenu* menu, const char* name, const QString& caption, const QString& shortcut)
{
    QAction* action = menu->addAction(shortcut.isEmpty() ? caption : caption + QLatin1Char('\t') + shortcut);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

void TMainMenu::DisableMissingWindows()
{
    // The items stay visible, only grey. Calling this after TMainTools exists would grey
    // NInternetOption and About again.
    for (QAction* action : { NSave, NSaveImage, NPrint, NPrintPreview, NPageSetup, NFavoriteAdd, NFavoriteManage,
                             NExportImport, NFind, NDeleteCache, NViewHistory, NDevelopTool,
                             NInternetOption, About })
        action->setEnabled(false);
}
