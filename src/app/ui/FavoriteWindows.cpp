/*
 * Opens the add, edit, organise and import/export windows on request from the menu, the star and
 * the favorites bar. The forms run with exec() inside the slot that built them, and Busy() keeps a
 * second one from starting meanwhile. A change is announced by an event posted to the main window,
 * not by rebuilding anything here. The import/export window is opened without exec(), so the main
 * window's Close event is watched to shut it first.
 */
#include "app/ui/FavoriteWindows.h"

#include "app/ui/ClickLabel.h"
#include "app/ui/FrameBrowser2.h"
#include "app/ui/MainMenu.h"
#include "browser/ui/BrowserTab.h"
#include "browser/ui/TabManager.h"
#include "common/Messages.h"
#include "favorites/ui/FavoritesBar.h"
#include "favorites/ui/FormAddToFav.h"
#include "favorites/ui/FormImportExportFav.h"
#include "favorites/ui/FormManageFav.h"
#include "favorites/ui/FormNewFav.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QToolButton>

TFavoriteWindows::TFavoriteWindows(QWidget* window, TFavorites& store, TTabManager& tabs, TFrameBrowser2& frame,
                                   TFavoritesBar& bar)
    : QObject(window)
    , m_window(window)
    , m_store(store)
    , m_tabs(tabs)
    , m_frame(frame)
    , m_bar(bar)
{
    setObjectName(QStringLiteral("FavoriteWindows"));
    TMainMenu* menu = frame.MainMenu;
    for (QAction* action : { menu->NFavoriteAdd, menu->NFavoriteManage, menu->NExportImport })
        action->setEnabled(true);
    connect(menu->NFavoriteAdd, &QAction::triggered, this, &TFavoriteWindows::AddToFavorites);
    connect(menu->NFavoriteManage, &QAction::triggered, this, &TFavoriteWindows::ManageFavorites);
    connect(menu->NExportImport, &QAction::triggered, this, &TFavoriteWindows::ImportExport);
    frame.ImageFavAdd->setAccessibleName(QStringLiteral("添加到收藏夹"));
    connect(frame.ImageFavAdd, &TClickLabel::Clicked, this, &TFavoriteWindows::AddToFavorites);
    bar.SpeedButtonFav()->setEnabled(true);
    connect(&bar, &TFavoritesBar::AddRequested, this, &TFavoriteWindows::AddToFavorites);
    connect(&bar, &TFavoritesBar::EditRequested, this, &TFavoriteWindows::EditFavorite);
    // As a filter on the window, eventFilter() sees Close before the window's own closeEvent does.
    window->installEventFilter(this);
}

bool TFavoriteWindows::eventFilter(QObject* watched, QEvent* event)
{
    // An import still running stops (keeping what it stored) before the window closes the
    // database under it.
    if (watched == m_window && event->type() == QEvent::Close) {
        if (TFormImportExportFav* window = TFormImportExportFav::Instance())
            window->close();
    }
    return QObject::eventFilter(watched, event);
}

bool TFavoriteWindows::Busy() const
{
    // A modal window of ours is open already (a key or a message can still arrive).
    return m_tabs.IsClosing() || QApplication::activeModalWidget() != nullptr;
}

void TFavoriteWindows::Refresh()
{
    // Posted, so the refresh runs from the event loop once the calling slot has returned; the
    // event queue owns and deletes the event.
    QCoreApplication::postEvent(m_window, new MessageEvent(WM_REFRESH_FAVORITES));
}

void TFavoriteWindows::AddToFavorites()
{
    if (Busy())
        return;
    // Without a tab the caption is empty, and the form still opens with the address box's text.
    const TBrowserTab* tab = m_tabs.CurrentTab();
    TFormAddToFav form(m_store, tab ? tab->Caption() : QString(), m_frame.EditUrl->text(), m_window);
    if (form.exec() == QDialog::Accepted)
        Refresh();
}

void TFavoriteWindows::ManageFavorites()
{
    if (Busy() || TFormManageFav::Instance())
        return;
    TFormManageFav form(m_store, m_bar.Images(), m_window);
    form.exec();
    // The result of exec() is ignored: Changed() decides, however the organiser was closed.
    if (form.Changed())
        Refresh();
}

void TFavoriteWindows::ImportExport()
{
    // Only closing tabs stop this one; an open modal window does not, unlike in the other slots.
    if (!m_tabs.IsClosing())
        TFormImportExportFav::Open(m_store, m_window, m_window);
}

void TFavoriteWindows::EditFavorite(const QString& name, const QString& address, int tag)
{
    if (Busy())
        return;
    TFormNewFav form(m_store, m_window);
    form.EditByUrl(name, address);
    if (form.exec() != QDialog::Accepted)
        return;
    // The bar gets the accepted values at once, under the tag that came with the request.
    m_bar.ApplyEdit(tag, form.Name(), form.Address());
    // The other favorites with the old address changed in the database as well.
    Refresh();
}
