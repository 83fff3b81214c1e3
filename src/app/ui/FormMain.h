#pragma once

#include "app/ui/DeliveryCheck.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QKeyEvent;
class QMenu;
class TAddressBox;
class TBossKey;
class TBrowserStores;
class TBrowserTab;
class TConfig;
class TDownloadQueue;
class TDownloadRequests;
class TFavoritesBar;
class TFinishSound;
class TFormDownload;
class TFrameBrowser2;
class TFullScreen;
class TLoginPrompts;
class TMainOverlays;
class TMainStatusBar;
class TPageCommands;
class TPopupMenuBrowser;
class TScriptDialogGuard;
class TSearchBox;
class TTabManager;
class TabView;
struct ContextMenuData;

// The browser's one top-level window: it draws its own frame, owns the stores and the tab
// model for the whole run, runs the shortcuts, the boss key, full screen and the skins, and
// handles the program's own messages.
class TFormMain : public QWidget {
    Q_OBJECT
public:
    // commandLineAddress: the program's first argument, when it was given.
    // The stores stay open until the window closes them when it goes.
    explicit TFormMain(TBrowserStores& stores, std::optional<QString> commandLineAddress = std::nullopt,
                       QWidget* parent = nullptr);
    ~TFormMain() override;

    TFrameBrowser2* Frame() const { return m_frame; }
    TMainStatusBar* StatusBar() const { return m_statusBar; }
    TMainOverlays* Overlays() const { return m_overlays; }
    TTabManager& Tabs() const { return *m_tabs; }
    TConfig& Config() const;
    TBrowserStores& Stores() const { return m_stores; }
    bool IsClosing() const { return m_closing; }
    bool IsFullScreen() const;
    QString HomeAddress() const { return m_homeAddress; }
    int SkinIndex() const { return m_skinIndex; }
    // Built in the second start-up phase.
    TFavoritesBar* FavoritesBar() const { return m_favoritesBar; }

    // "%s - %s %s" with the title, the product name and its version.
    static QString FormatWindowCaption(const QString& title);

    // Commands that menus, buttons, keys and other windows share.
    void NewTab();
    void NewWindow();
    void CloseActiveTab();
    void ReopenClosedTab();
    void ZoomIn();
    void ZoomOut();
    void ZoomReset();
    void GoBack();
    void GoForward();
    void Refresh();
    void StopLoading();
    void GoHome();
    void ApplySkin(int index, bool store);
    void RegisterBossKey();

    // Downloads: the queue is the stores'; the manager exists while it is open.
    TDownloadQueue* DownloadQueue() const;
    TFormDownload* DownloadManager() const;
    TFinishSound* FinishSound() const;
    void ShowDownloadManagerWindow();

    // Browsing: engine events, engine switch, address bar, search and page commands.
    TPopupMenuBrowser* bsSkinPopupMenuBrowser1 = nullptr;
    void ImageKernelClick();
    TPageCommands* PageCommands() const { return m_pageCommands; }
    TSearchBox* SearchBox() const { return m_searchBox; }
    TAddressBox* AddressBox() const { return m_addressBox; }
    // The page menu for what was under the pointer; the caller shows and frees it.
    QMenu* BuildPageContextMenu(TabView* view, const ContextMenuData& data);

Q_SIGNALS:
    // The first main-frame load of any tab ended, successfully or not.
    void FirstPageLoaded();

protected:
    // The program's messages (common/Messages.h). Payloads: WM_OPEN_IN_NEW_TAB and
    // WM_SERVICE_CONFIG carry a QString (PayloadEvent<QString>; the engine of
    // WM_OPEN_IN_NEW_TAB in the low byte of lParam).
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Construction (FormMain.cpp).
    void ConnectFrame();
    void ConnectDownloads();
    // Start-up (FormMainStartup.cpp).
    void FormCreate();
    void StartupContinue();
    void OpenStartPages();
    void ApplyServiceConfig(const QString& json);
    void RestoreLastPages();
    // Closing (FormMainClosing.cpp).
    void ReleaseEverything();
    void ConnectSessionEnd();
    // Chrome (FormMainChrome.cpp).
    void OnCurrentTabChanged();
    void OnActiveLoadingChanged(bool loaded);
    void OnPageLoadFinished(TBrowserTab* tab, bool ok);
    void UpdateZoomLabels();
    void UpdateEngineIcon();
    void UpdateIeOnlyCaptions(bool ie);
    // Favorites (FormMainFavorites.cpp).
    void BuildFavoritesBar();
    void ToggleFavoritesBar();
    void OpenFavorite(const QString& address, bool inNewTab);
    // Messages (FormMainMessages.cpp).
    bool HandleMessage(QEvent* event);
    // Shortcuts (FormMainShortcuts.cpp).
    bool HandleShortcutKey(QObject* watched, QKeyEvent* event);
    bool HandleShortcutMouse(QObject* watched, QEvent* event);
    void UpdateBorderCursor(const QPoint& globalPos);
    // Browsing (FormMainEngineEvents.cpp, FormMainContextMenu.cpp, FormMainEngineSwitch.cpp).
    void ConnectBrowsing();
    void ConnectPageCommands();
    void OnViewAttached(TabView* view);
    void OnEngineSwitched(TBrowserTab* tab);
    bool HandleBrowsingMessage(QEvent* event);
    void OnExternalScheme(const QUrl& address);

    bool m_closing = false;
    bool m_released = false;
    bool m_firstShowPending = true;
    bool m_firstLoadSeen = false;
    std::unique_ptr<TFullScreen> m_fullScreen;
    int m_skinIndex = 0;
    QString m_homeAddress;
    QString m_gamesAddress;
    QString m_tiebaAddress;
    std::optional<QString> m_commandLineAddress;

    TBrowserStores& m_stores;
    std::unique_ptr<TBossKey> m_bossKey;
    TDownloadRequests* m_downloads = nullptr;

    TFrameBrowser2* m_frame = nullptr;
    TMainStatusBar* m_statusBar = nullptr;
    TMainOverlays* m_overlays = nullptr;
    TTabManager* m_tabs = nullptr;
    TFavoritesBar* m_favoritesBar = nullptr;

    TDeliveryCheck m_deliveries;
    bool m_borderCursor = false;

    // Browsing state.
    TLoginPrompts* m_logins = nullptr;
    TPageCommands* m_pageCommands = nullptr;
    TSearchBox* m_searchBox = nullptr;
    TAddressBox* m_addressBox = nullptr;
    std::unique_ptr<TScriptDialogGuard> m_scriptDialogs;
};
