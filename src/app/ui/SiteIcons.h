#pragma once

#include <QObject>
#include <QString>

class QIcon;
class TFavIconDownload;
class TFavoritesBar;
class TTabManager;
class TabView;

// The site icons of the tabs and the favorites bar. An icon the engine found for a page is
// kept in the page's icon file at once and shown on its tab; a page the engine found none
// for, and a favorite whose file is missing, go to the fetcher, which announces its files
// to the window with WM_FAVICON_READY (the window repaints the strip or refreshes the bar).
class TSiteIcons : public QObject {
    Q_OBJECT
public:
    // How long a loaded page may take to get its icon from the engine before the fetcher
    // looks for one.
    static constexpr int kEngineGraceMs = 2000;

    // window: where WM_FAVICON_READY goes; iconFolder ends with "/".
    TSiteIcons(QObject& window, TTabManager& tabs, QString iconFolder);
    ~TSiteIcons() override;

    // The bar's requests for missing favorite icons.
    void WatchFavorites(TFavoritesBar* bar);
    TFavIconDownload& Fetcher() const { return *m_fetcher; }

private:
    void Watch(TabView* view);
    void OnEngineIcon(TabView* view, const QIcon& icon);
    void OnLoadFinished(TabView* view, const QString& address, bool ok);
    void FetchIfStillWithoutIcon(TabView* view, const QString& address);
    bool IsShownView(TabView* view) const;

    TTabManager& m_tabs;
    const QString m_folder;
    TFavIconDownload* m_fetcher;
};
