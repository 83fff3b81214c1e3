#pragma once

#include "browser/FindInfo.h"
#include "download/DownloadInfo.h"
#include "service/AuthRequest.h"
#include "service/SavedLogin.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <map>
#include <memory>
#include <set>
#include <optional>
#include <vector>

class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QToolButton;
class TBossKey;
class TBrowserTab;
class TabView;
class TFormFindWebPage;
class TFormIdentityAuth;
class TImageSaveTasks;
class TPopupMenuBrowser;
class QUrl;
struct ContextMenuData;
class TBrowserStores;
class TClickLabel;
class TConfig;
class TDownloadQueue;
class TFavoritesBar;
class TFinishSound;
class TDownloadRequests;
class TFormDownload;
class TFrameBrowser2;
class TMainOverlays;
class TMainStatusBar;
class TTabManager;

// A page's script dialog text, headed by the site that shows it ("http://host:port").
QString ScriptDialogText(const QString& pageAddress, const QString& message);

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
    bool IsFullScreen() const { return m_fullScreen; }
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
    void ToggleFullScreen();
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
    void ShowAddress(const QString& address);

    // Downloads (FormMainDownloads.cpp). The queue exists from the second start-up phase
    // until the window is released; the manager while it is open.
    TDownloadQueue* DownloadQueue() const;
    TFormDownload* DownloadManager() const;
    TFinishSound* FinishSound() const;
    void ShowDownloadManagerWindow();


    // Browsing: engine events, engine switch, address bar, search and page commands.
    QMenu* PopupMenuSearch = nullptr;
    TPopupMenuBrowser* bsSkinPopupMenuBrowser1 = nullptr;
    void ImageKernelClick();
    void BitmapButtonSearchClick();
    void SelectSearchEngine(int engine);
    void ShowSuggestions(const QString& text);
    void PrintPage();
    void PrintPreview();
    void PageSetup();
    void SavePage();
    void SavePageAsImage();
    void ToggleDevTools();
    void FindInPage();
    TFormFindWebPage* FindWindow() const;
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
    // Construction of the controls (FormMain.cpp, FormMainOverlays.cpp).
    void ConnectFrame();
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
    void SetMaximisedButtons(bool maximised);
    bool IsMaximisedRecord() const;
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
    bool IsDuplicateDelivery(QObject* watched, QEvent* event);
    void UpdateBorderCursor(const QPoint& globalPos);
    // Full screen (FormMainFullScreen.cpp).
    void EnterFullScreen();
    void LeaveFullScreen();
    void TakeOverFullScreen(TBrowserTab* tab);
    void ReturnFullScreenView();
    // Browsing (FormMainEngineEvents.cpp, FormMainContextMenu.cpp, FormMainEngineSwitch.cpp,
    // FormMainAddressBar.cpp, FormMainSearch.cpp, FormMainPageCommands.cpp).
    void ConnectBrowsing();
    void ConnectAddressBar();
    void ConnectSearch();
    void ConnectPageCommands();
    void OnViewAttached(TabView* view);
    void OnEngineSwitched(TBrowserTab* tab);
    bool HandleBrowsingMessage(QEvent* event);
    void OnExternalScheme(const QUrl& address);
    bool OnScriptDialog(TabView* view, int kind, const QString& message);
    void OnAuthRequired(const QString& realm, const QString& host, int port);
    void RunFind(const TFindInfo& find);
    void HandlePageCommandKey(QKeyEvent* event);
    bool EditUrlEvent(QEvent* event);
    bool EditSearchEvent(QEvent* event);
    bool SuggestionListEvent(QEvent* event);
    void RestoreAddress();
    void StepSuggestion(int delta);
    QString AskSaveFileName(const QString& objectName, const QString& fileName, const QString& filter,
                            const QString& suffix);
    void SaveImage(const QUrl& source);
    void ConnectDownloads();

    bool m_closing = false;
    bool m_released = false;
    bool m_firstShowPending = true;
    bool m_firstLoadSeen = false;
    bool m_fullScreen = false;
    int m_fullScreenTag = 0;
    TBrowserTab* m_fullScreenTab = nullptr;
    int m_skinIndex = 0;
    int m_searchEngine = 3;
    QString m_homeAddress;
    QString m_gamesAddress;
    QString m_tiebaAddress;
    std::optional<QString> m_commandLineAddress;
    QString m_searchKeyword;
    QString m_keywordAddress;

    TBrowserStores& m_stores;
    std::unique_ptr<TBossKey> m_bossKey;
    TDownloadRequests* m_downloads = nullptr;
    std::vector<TAuthRequest> m_waitingLogins;

    TFrameBrowser2* m_frame = nullptr;
    TMainStatusBar* m_statusBar = nullptr;
    TMainOverlays* m_overlays = nullptr;
    TTabManager* m_tabs = nullptr;
    TFavoritesBar* m_favoritesBar = nullptr;

    // The shortcut hook sees an event once per delivery, not once per widget it climbs.
    const QEvent* m_lastEvent = nullptr;
    QPointer<QObject> m_lastReceiver;
    int m_lastType = 0;
    ulong m_lastTimestamp = 0;
    ulong m_lastKeyTimestamp = 0;
    int m_lastKeyType = 0;
    int m_lastKey = 0;
    bool m_borderCursor = false;

    // Browsing state.
    std::unique_ptr<TSavedLogin> m_savedLogin;
    QPointer<TFormIdentityAuth> m_identityAuth;
    QPointer<TFormFindWebPage> m_findWindow;
    std::unique_ptr<TFindInfo> m_lastFind;
    TImageSaveTasks* m_imageSaves = nullptr;
    bool m_editUrlClicked = false;
    QPoint m_editUrlPress;
    // Script dialogs of one page in quick succession, to offer leaving a page that spams them.
    struct DialogBurst {
        qint64 lastClosedMs = 0;
        int count = 0;
        bool blocked = false;
    };
    std::map<const TabView*, DialogBurst> m_dialogBursts;
};
