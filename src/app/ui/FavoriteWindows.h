#pragma once

#include <QObject>

class QWidget;
class TFavorites;
class TFavoritesBar;
class TFrameBrowser2;
class TTabManager;

// The favorite windows as the main window opens them: the quick add (menu, Ctrl+D, the star
// in the address bar, the bar's "收藏" button and the page menu), the bar's edit form, the
// organiser and the bookmark import and export. After every change the window is sent
// WM_REFRESH_FAVORITES, which rebuilds the bar and the menu from the database.
class TFavoriteWindows : public QObject {
    Q_OBJECT
public:
    // window: the dialogs' parent and the receiver of the refresh; built in the second
    // start-up phase, once the bar exists.
    TFavoriteWindows(QWidget* window, TFavorites& store, TTabManager& tabs, TFrameBrowser2& frame, TFavoritesBar& bar);

    // "添加到收藏夹": the active tab's caption and the address box's text.
    void AddToFavorites();
    // "整理收藏夹" and WM_MANAGE_FAVORITES: one organiser at a time.
    void ManageFavorites();
    // "导入/导出...".
    void ImportExport();
    // The bar's "编辑": every favorite with that address takes the new name and address.
    void EditFavorite(const QString& name, const QString& address, int tag);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Busy() const;
    void Refresh();

    QWidget* m_window;
    TFavorites& m_store;
    TTabManager& m_tabs;
    TFrameBrowser2& m_frame;
    TFavoritesBar& m_bar;
};
