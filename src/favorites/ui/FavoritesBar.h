#pragma once

#include "favorites/FavOpenPlace.h"

#include <QJsonArray>
#include <QPixmap>
#include <QPointer>
#include <QVector>
#include <QWidget>

#include <functional>

class QAction;
class QMenu;
class QMouseEvent;
class QTimer;
class QToolButton;
class TFavButton;
class TFavToolBar;
class TFavorites;

// The favorites bar under the address bar (bsSkinPanelFav) and the favorite entries of the
// main menu's "收藏" submenu. Both show the built-in favorites first, then the stored ones in
// ranking order. Every button and entry carries its favorite's position as its tag: stored
// favorites 0 .. n-1 (their place in the store's list), built-in favorite j has n + j.
// The dialogs belong to the main window: the bar only asks for them through its signals.
class TFavoritesBar : public QWidget {
    Q_OBJECT
public:
    // favMenu is the main menu's "收藏" submenu with its seven fixed entries already in place.
    TFavoritesBar(TFavorites& store, const QJsonArray& builtIn, QMenu* favMenu, QWidget* parent = nullptr);
    ~TFavoritesBar() override;

    // Tells the bar what the active tab shows when a favorite is opened. Without it every
    // favorite opens in a new tab.
    void SetActiveTabProbe(std::function<TActiveTabState()> probe);

    // Disposes of every favorite button and entry and builds the stored favorites again
    // from the database.
    void RebuildStored();
    // Puts the built-in favorites in front of the stored ones.
    void AppendBuiltIn();
    // Both halves: what WM_REFRESH_FAVORITES does.
    void Rebuild();

    // A favorite's icon file has been saved (WM_FAVICON_READY with 0): one rebuild follows
    // three seconds after the last of several arrivals.
    void IconArrived();
    // Ctrl+B and "显示收藏夹/收起收藏夹".
    void ToggleVisible();

    // After the edit form has stored a favorite opened by EditRequested.
    void ApplyEdit(int tag, const QString& newName, const QString& newAddress);

    // The favorites image list: 0 is the default button glyph, 1 the default menu and row
    // icon, loaded favicons follow. TFavInfo::image_index points into it.
    const QVector<QPixmap>& Images() const { return m_images; }

    // Favorite buttons and menu entries in their shown order.
    QList<TFavButton*> Buttons() const;
    QList<QAction*> MenuEntries() const;
    QToolButton* SpeedButtonFav() const { return m_speedButtonFav; }
    TFavToolBar* ToolBar() const { return m_toolBar; }
    QMenu* PopupMenu() const { return m_popupMenu; }

    // The context menu's opening step for a button: remembers it and sets what is enabled.
    void PrepareContextMenu(TFavButton* button);
    // Opens the favorite with this tag as a click does.
    void OpenFavorite(int tag);

    static QString ShortenCaption(const QString& name, const QFontMetrics& metrics);

Q_SIGNALS:
    void OpenRequested(const QString& address, bool inNewTab);
    // SpeedButtonFav: the add dialog with the active tab's caption and address.
    void AddRequested();
    // "编辑": the edit form in its edit-by-address mode; on success call ApplyEdit.
    void EditRequested(const QString& name, const QString& address, int tag);
    // The icon file of a favorite is missing: fetch it (as a favorite's icon).
    void IconFetchRequested(const QString& address, const QString& iconFile);
    // TimerRefreshFav fired: post WM_REFRESH_FAVORITES.
    void RefreshRequested();

private:
    int StoredCount() const;
    QString NameOf(int tag) const;
    QString AddressOf(int tag) const;
    int LoadIcon(const QString& address, QPixmap* glyph);
    void CreateFavorite(const QString& name, const QString& address, int tag);
    void SetCaption(TFavButton* button, const QString& name, const QString& address);
    TFavButton* ButtonWithTag(int tag) const;
    QAction* PairedEntry(const TFavButton* button) const;

    void bsSkinSpeedButtonClick(TFavButton* button);
    void bsSkinSpeedButtonMouseDown(TFavButton* button, QMouseEvent* event);
    void bsSkinSpeedButtonMouseMove(TFavButton* button, QMouseEvent* event);
    void bsSkinSpeedButtonMouseUp(TFavButton* button, QMouseEvent* event);
    void MoveFavorite(TFavButton* dragged, TFavButton* target, bool after);

    void NCopyClick();
    void NCutClick();
    void NDeleteClick();
    void NEditClick();
    void NOpenInNewTabClick();
    void NOpenInNewWindowClick();
    bool DeleteFavorite(TFavButton* button);

    TFavorites& m_store;
    QJsonArray m_builtIn;
    QPointer<QMenu> m_favMenu;
    QToolButton* m_speedButtonFav;
    TFavToolBar* m_toolBar;
    QMenu* m_popupMenu;
    QAction* m_nCut;
    QAction* m_nCopy;
    QAction* m_nDelete;
    QAction* m_nEdit;
    QAction* m_nOpenInNewTab;
    QAction* m_nOpenInNewWindow;
    QTimer* m_timerRefreshFav;
    QVector<QPixmap> m_images;
    QList<QAction*> m_entries;
    std::function<TActiveTabState()> m_activeTab;

    QPointer<TFavButton> m_popupButton;
    bool m_dragging = false;
    QPoint m_downPoint;
    QPointer<TFavButton> m_dropTarget;
};
