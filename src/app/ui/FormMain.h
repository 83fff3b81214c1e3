#pragma once

#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class TAddressBox;
class TBossKey;
class TBrowserStores;
class TChromeSync;
class TConfig;
class TDownloadRequests;
class TFavoritesBar;
class TFrameBrowser2;
class TFullScreen;
class TMainOverlays;
class TMainStatusBar;
class TNavigationCommands;
class TPageCommands;
class TPopupMenuBrowser;
class TSearchBox;
class TShortcutHook;
class TTabManager;
class TViewEvents;

// The browser's one top-level window: it draws its own frame, holds the stores and the tab
// model for the whole run, builds its collaborators in two start-up phases, and handles the
// program's own messages.
class TFormMain : public QWidget {
    Q_OBJECT
public:
    // commandLineAddress: the program's first argument, when it was given.
    // The stores stay open until the window closes them when it goes.
    explicit TFormMain(TBrowserStores& stores, std::optional<QString> commandLineAddress = std::nullopt,
                       QWidget* parent = nullptr);
    ~TFormMain() override;

    TBrowserStores& Stores() const { return m_stores; }
    TConfig& Config() const;
    TTabManager& Tabs() const { return *m_tabs; }
    bool IsClosing() const { return m_closing; }

    // The parts of the window.
    TFrameBrowser2* Frame() const { return m_frame; }
    TMainStatusBar* StatusBar() const { return m_statusBar; }
    TMainOverlays* Overlays() const { return m_overlays; }
    TSearchBox* SearchBox() const { return m_searchBox; }
    TFavoritesBar* FavoritesBar() const { return m_favoritesBar; } // from the second phase on
    TPopupMenuBrowser* PageMenu() const { return m_pageMenu; }
    TFullScreen* FullScreenMode() const { return m_fullScreen.get(); }
    bool IsFullScreen() const;

    // What menus, buttons, keys and other windows ask of it.
    TNavigationCommands* Commands() const { return m_commands; }
    TPageCommands* PageCommands() const { return m_pageCommands; }
    TDownloadRequests* Downloads() const { return m_downloads; }
    void ToggleFavoritesBar();

Q_SIGNALS:
    // The first main-frame load of any tab ended, successfully or not.
    void FirstPageLoaded();

protected:
    bool event(QEvent* event) override; // the program's messages (common/Messages.h)
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void ConnectFrame();     // FormMain.cpp
    void ConnectBrowsing();
    void FormCreate();       // FormMainStartup.cpp
    void StartupContinue();
    void ApplyServiceConfig(const QString& json);
    void RestoreLastPages();
    void ReleaseEverything(); // FormMainClosing.cpp
    void BuildFavoritesBar(); // FormMainFavorites.cpp
    void OpenFavorite(const QString& address, bool inNewTab);
    bool HandleMessage(QEvent* event); // FormMainMessages.cpp
    void ApplySkin(int index, bool store); // FormMainChrome.cpp
    void RegisterBossKey();

    TBrowserStores& m_stores;
    std::optional<QString> m_commandLineAddress;
    bool m_closing = false;
    bool m_released = false;
    bool m_firstShowPending = true;
    bool m_firstLoadSeen = false;
    int m_skinIndex = 0;
    QString m_homeAddress;

    TFrameBrowser2* m_frame = nullptr;
    TMainStatusBar* m_statusBar = nullptr;
    TMainOverlays* m_overlays = nullptr;
    TTabManager* m_tabs = nullptr;
    TFavoritesBar* m_favoritesBar = nullptr;
    TAddressBox* m_addressBox = nullptr;
    TSearchBox* m_searchBox = nullptr;
    TPopupMenuBrowser* m_pageMenu = nullptr;
    std::unique_ptr<TFullScreen> m_fullScreen;
    std::unique_ptr<TBossKey> m_bossKey;
    TNavigationCommands* m_commands = nullptr;
    TPageCommands* m_pageCommands = nullptr;
    TDownloadRequests* m_downloads = nullptr;
    TChromeSync* m_chrome = nullptr;
    TViewEvents* m_viewEvents = nullptr;
    TShortcutHook* m_shortcuts = nullptr;
};
