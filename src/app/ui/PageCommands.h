#pragma once

#include "browser/FindInfo.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QKeyEvent;
class QMenu;
class QUrl;
class QWidget;
class TFormFindWebPage;
class TImageSaveTasks;
class TTabManager;
class TabView;
struct ContextMenuData;

// What the menus, keys and the page menu do to the current tab's page: print, save it as a
// file or a picture, save a picture of it, find in it, dock the developer tools. Dialogs
// open over the window.
class TPageCommands : public QObject {
    Q_OBJECT
public:
    TPageCommands(QWidget* window, TTabManager& tabs);
    ~TPageCommands() override;

    void PrintPage();
    void PrintPreview();
    void PageSetup();
    void SavePage();
    void SavePageAsImage();
    void SaveImage(const QUrl& source);
    void ToggleDevTools();
    void FindInPage();
    // WM_FIND_IN_PAGE: the find window's request, kept for F3.
    void RunFind(const TFindInfo& find);
    TFormFindWebPage* FindWindow() const;
    // Ctrl+F, F3, Shift+F3 and F12, as the shortcut hook passes them on.
    void HandleKey(QKeyEvent* event);
    // The page menu for what was under the pointer; the caller shows and frees it.
    QMenu* BuildContextMenu(TabView* view, const ContextMenuData& data);

Q_SIGNALS:
    // The page menu's "添加到收藏夹": the window hands it to the favorite dialogs.
    void AddToFavoritesRequested();

private:
    QString AskSaveFileName(const QString& objectName, const QString& fileName, const QString& filter,
                            const QString& suffix);

    QWidget* m_window;
    TTabManager& m_tabs;
    QPointer<TFormFindWebPage> m_findWindow;
    std::unique_ptr<TFindInfo> m_lastFind;
    TImageSaveTasks* m_imageSaves = nullptr;
};
