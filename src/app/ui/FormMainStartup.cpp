/*
 * Brings the main window up in stages. FormCreate builds the tab manager and the helpers that
 * depend on it, places the overlays, makes the first pages and delivers the message for the second
 * phase before its own last steps. StartupContinue then attaches the stores, history and favorites
 * to the running tabs. Messages still queued when FormCreate ends, such as the service
 * configuration, wait for the event loop. The first show applies the skin and maximises the
 * window, once.
 */
#include "app/ui/FormMain.h"

#include "app/BrowserStores.h"
#include "app/BuiltIns.h"
#include "app/StartAddress.h"
#include "app/ui/BossKey.h"
#include "app/ui/ChromeSync.h"
#include "app/ui/ClickLabel.h"
#include "app/ui/FrameBrowser2.h"
#include "app/ui/FullScreen.h"
#include "app/ui/HistoryWindows.h"
#include "app/ui/MainMenu.h"
#include "app/ui/MainOverlays.h"
#include "app/ui/MainStatusBar.h"
#include "app/ui/OptionsPageHost.h"
#include "app/ui/SearchBox.h"
#include "app/ui/ShortcutHook.h"
#include "app/ui/SiteIcons.h"
#include "app/ui/SiteServices.h"
#include "browser/DomainKernel.h"
#include "browser/ui/BrowserTab.h"
#include "browser/ui/PageControl.h"
#include "browser/ui/TabManager.h"
#include "common/Compat.h"
#include "common/DefaultBrowser.h"
#include "common/Endpoints.h"
#include "common/Messages.h"
#include "common/Product.h"
#include "common/StartupTrace.h"
#include "common/ui/MessageBox.h"
#include "history/HistoryRecorder.h"
#include "history/PageLog.h"
#include "service/ui/PanelUpdate.h"
#include "service/ui/SiteBadge.h"
#include "storage/Config.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QSessionManager>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>

void TFormMain::FormCreate()
{
    m_closing = false;
    // showEvent tests this flag and clears it, so the skin and the maximising are done for the
    // first show alone.
    m_firstShowPending = true;
    m_tabs = new TTabManager(m_frame->PageControl1, *m_stores.Config(), m_stores.Paths().userDataDir);
    // Takes the tab manager by reference, so it can only be built after m_tabs.
    m_fullScreen = std::make_unique<TFullScreen>(this, m_frame, m_statusBar, m_overlays->bsSkinPanelFullScreen, *m_tabs);
    // Once the window is closing, the answer is no without a box, so no question can hold up the
    // exit.
    m_tabs->SetConfirm([this](const QString& question) {
        return !m_closing && ShowMessageBox(question, MB_YESNO | MB_ICONQUESTION, this) == IDYES;
    });
    ConnectFrame();
    ConnectBrowsing();
    new TOptionsPageHost(this, *m_stores.Config(), *m_tabs, HomePageUrl());

    m_frame->bsSkinPanelManageSoftware->hide();
    m_frame->bsSkinSpeedButtonStop->hide();
    m_frame->SiteBadge->HideBadges();
    m_skinIndex = 0;
    // These three overlays keep their own x; only the height is set here.
    m_overlays->PanelConfirm->move(m_overlays->PanelConfirm->x(), 115);
    m_overlays->PanelUpdate->move(m_overlays->PanelUpdate->x(), 115);
    m_overlays->bsSkinListBoxHistory->move(m_overlays->bsSkinListBoxHistory->x(), 57);
    m_overlays->bsSkinPanelChangeSkin->move(567, 31);
    m_overlays->bsSkinListBoxHistory->raise();
    // Raised after the history list, so the panel lies on top where the two overlap.
    m_overlays->PanelConfirm->raise();

    const QSize screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->size() : QSize();
    // qAbs keeps the position from going negative. On a 1920 x 1080 screen a 1000 x 700 window
    // goes to (460, 190), and one 2000 wide gets x = 80 / 2 = 40.
    move(qAbs(screen.width() - width()) / 2, qAbs(screen.height() - height()) / 2);

    const QString caption = QStringLiteral("%1 %2").arg(QString::fromUtf8(ProductDisplayName), QString::fromUtf8(ProductVersion));
    setWindowTitle(caption);
    m_frame->LabelTitle->setText(caption);

    TraceStartup("chrome built");
    m_tabs->CreateInitialPages();
    TraceStartup("first pages made");
    QCoreApplication::postEvent(this, new MessageEvent(WM_STARTUP_CONTINUE));
    // Delivers just this kind of message, at once, so its handler has finished before the next
    // line runs. The messages posted below stay queued.
    QCoreApplication::sendPostedEvents(this, EventType(WM_STARTUP_CONTINUE));
    // Has to be set before the service configuration is handled: ApplyServiceConfig opens this
    // address when no home page is configured.
    m_homeAddress = HomePageUrl();
    QCoreApplication::postEvent(this, new MessageEvent(WM_REFRESH_FAVORITES));
    QCoreApplication::postEvent(this, new PayloadEvent<QString>(WM_SERVICE_CONFIG, std::make_unique<QString>(BuiltInServiceConfig())));
    // In the background: a slow or dead update server must not hold up the first page.
    auto* services = new TSiteServices(*this, *m_tabs, m_stores.DomainAuth(), *m_frame->SiteBadge, *m_overlays->PanelUpdate);
    services->StartUpdateCheck(UpdateRoot());

    setAcceptDrops(true);
    m_shortcuts = new TShortcutHook(*this);
    // Installed on the application, so the hook sees key events whichever widget has the focus.
    qApp->installEventFilter(m_shortcuts);
    // The session may end: allow it, then close as the user would.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) {
        // A zero timer lets the session manager's signal return before the window starts to close.
        QTimer::singleShot(0, this, &QWidget::close);
    });
}

void TFormMain::StartupContinue()
{
    TraceStartup("second phase");
    m_tabs->StartFirstSparePage();
    m_stores.SetDownloadNoticeTarget(this);
    m_tabs->SetEngineRules(m_stores.EngineRules());
    // The recorder is looked up at each visit, not when connecting. While there is none, the visit
    // is dropped.
    connect(m_tabs, &TTabManager::Visited, this, [this](const QString& title, const QString& address) {
        if (m_stores.HistoryRecorder())
            m_stores.HistoryRecorder()->Visited(title, address);
    });
    connect(m_tabs, &TTabManager::TabClosed, this, [this](const QString& caption, const QString& address) {
        if (m_stores.HistoryRecorder())
            m_stores.HistoryRecorder()->TabClosed(caption, address);
    });

    m_chrome->UpdateEngineIcon();
    m_tabs->UpdateTabWidths();
    // Must come before the next statement, which hands m_favoritesBar to the site icons.
    BuildFavoritesBar();
    (new TSiteIcons(*this, *m_tabs, m_stores.Paths().userDataDir))->WatchFavorites(m_favoritesBar);
    new THistoryWindows(*this, m_stores, *m_tabs, *m_frame->MainMenu, *m_statusBar);
    TraceStartup("favorites bar, site icons and history windows built");

    // An address from the command line comes first and suppresses the panel. Otherwise the panel
    // needs start-up mode 0 and at least one logged page.
    if (m_commandLineAddress) {
        m_tabs->OpenInNewTab(StartAddressFromArgument(*m_commandLineAddress));
        TraceStartup("tab of the argument opened");
    }
    else if (m_stores.Config()->StartupMode == 0 && m_stores.PageLog()->Count() > 0)
        m_overlays->PanelConfirm->show();

    RegisterBossKey();
    // Takes the bare file name, for example browser.exe from C:/Apps/browser.exe, while the
    // default-browser check below gets the full path.
    SetIeEmulation(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    CheckDefaultBrowser(m_stores.Config()->DefaultBrowserCheck, QCoreApplication::applicationFilePath());
}

void TFormMain::ApplyServiceConfig(const QString& json)
{
    // Text that is not a JSON object yields an empty one. The values below are then empty strings,
    // and the start page still opens.
    const QJsonObject config = QJsonDocument::fromJson(json.toUtf8()).object();
    // The value of "2" is itself JSON text inside a string, so it is parsed a second time. Missing
    // or malformed text gives an empty object, and the status bar's ad stays as it was.
    const QJsonObject ad = QJsonDocument::fromJson(config.value(QStringLiteral("2")).toString().toUtf8()).object();
    if (!ad.isEmpty()) {
        m_statusBar->SetAd(ad.value(QStringLiteral("name")).toString(), ad.value(QStringLiteral("url")).toString());
    }
    m_searchBox->SetKeyword(config.value(QStringLiteral("4")).toString(), config.value(QStringLiteral("6")).toString());
    if (m_stores.EngineRules())
        m_stores.EngineRules()->AddBuiltInIeDomains(BuiltInIeDomains());
    TraceStartup("service configuration applied");
    // The start pages.
    if (m_stores.Config()->HomePage.trimmed().isEmpty()) {
        // The fallback page gives way to an address from the command line. A configured home page
        // does not: it opens in addition to that tab.
        if (!m_commandLineAddress)
            m_tabs->OpenInNewTab(m_homeAddress);
        return;
    }
    m_tabs->OpenInNewTab(m_stores.Config()->HomePage);
}

void TFormMain::RestoreLastPages()
{
    QStringList addresses;
    // The log's order is kept, and an empty log passes on an empty list.
    for (const auto& page : m_stores.PageLog()->ListUrls())
        addresses << page.url;
    m_tabs->RestorePages(addresses);
}

void TFormMain::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Later shows, such as after hiding the window, stop here and leave skin and geometry alone.
    if (!m_firstShowPending)
        return;
    TraceStartup("first show");
    ApplySkin(m_stores.Config()->SkinIndex, false);
    // Pulls a negative coordinate back to the edge: (-20, 50) becomes (0, 50).
    if (x() < 0 || y() < 0)
        move(qMax(0, x()), qMax(0, y()));
    // Cleared before showMaximized, so a further show event returns early instead of repeating
    // this work.
    m_firstShowPending = false;
    // Told once, after the window is there; the file itself is left exactly as it is.
    if (!m_stores.DataProblem().isEmpty()) {
        // The text is copied into the timer's call, and m_closing is read when that call runs, not
        // now.
        QTimer::singleShot(0, this, [this, problem = m_stores.DataProblem()] {
            if (!m_closing)
                ShowMessageBox(problem, MB_ICONWARNING, this);
        });
    }
    m_frame->SetMaximisedButtons(true);
    // Without a window manager nothing maximises: fill the screen's work area ourselves.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    showMaximized();
}
