#include "app/ui/FormMain.h"

#include "app/BuiltIns.h"
#include "app/StartAddress.h"
#include "app/ui/BossKey.h"
#include "app/ui/ClickLabel.h"
#include "app/ui/FrameBrowser2.h"
#include "browser/DomainKernel.h"
#include "browser/ui/BrowserTab.h"
#include "browser/ui/PageControl.h"
#include "browser/ui/TabIcons.h"
#include "browser/ui/TabManager.h"
#include "common/Compat.h"
#include "common/DefaultBrowser.h"
#include "common/Endpoints.h"
#include "common/Log.h"
#include "common/Messages.h"
#include "common/Paths.h"
#include "common/Product.h"
#include "common/ui/MessageBox.h"
#include "download/DownloadFolder.h"
#include "favorites/Favorites.h"
#include "history/History.h"
#include "history/PageLog.h"
#include "storage/Config.h"
#include "storage/Db.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QTextDocument>

namespace {

// What the user must know when their data cannot be read or kept; empty when all is well.
QString DataFileProblem(const TDb& db, const QString& path)
{
    static const QStringList tables { QStringLiteral("qb_config"), QStringLiteral("qb_fav"), QStringLiteral("qb_history"),
                                      QStringLiteral("qb_page_log"), QStringLiteral("qb_download"),
                                      QStringLiteral("qb_domain_kernel") };
    if (!db.IsOpen() || !db.HasTables(tables))
        return QStringLiteral("无法读取浏览器的数据文件：\n%1\n\n收藏、历史记录、下载任务和设置都不会被读取或保存。").arg(path);
    if (db.IsReadOnly())
        return QStringLiteral("浏览器的数据文件不能写入：\n%1\n\n本次的收藏、历史记录、下载任务和设置的更改都不会被保存。").arg(path);
    return QString();
}

} // namespace

void TFormMain::FormCreate()
{
    if (UserDataDir.isEmpty())
        UserDataDir = GetLocalAppDataDir() + QStringLiteral("QuorvaneBrowser/");
    if (TempDir.isEmpty())
        TempDir = GetTempDir();

    m_closing = false;
    m_firstShowPending = true;
    m_config = std::make_unique<TConfig>(TDb::Instance());
    m_tabs = new TTabManager(m_frame->PageControl1, this, *m_config, m_closing);
    ConnectFrame();
    ConnectBrowsing();

    m_frame->bsSkinPanelManageSoftware->hide();
    m_frame->bsSkinSpeedButtonStop->hide();
    m_frame->bsSkinPanelSafe->hide();
    m_frame->bsSkinPanelDangerWebsite->hide();
    m_skinIndex = 0;
    PanelConfirm->move(PanelConfirm->x(), 115);
    PanelUpdate->move(PanelUpdate->x(), 115);
    bsSkinListBoxHistory->move(bsSkinListBoxHistory->x(), 57);
    bsSkinPanelChangeSkin->move(567, 31);
    LabelAd->clear();
    LabelStatus->clear();
    bsSkinListBoxHistory->raise();
    PanelConfirm->raise();

    MakeUserDataDir();
    QDir().mkpath(AppDir + QStringLiteral("dat"));

    const QSize screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->size() : QSize();
    move(qAbs(screen.width() - width()) / 2, qAbs(screen.height() - height()) / 2);

    m_searchEngine = SearchBaidu;
    const QString caption = QStringLiteral("%1 %2").arg(QString::fromUtf8(ProductDisplayName), QString::fromUtf8(ProductVersion));
    setWindowTitle(caption);
    m_frame->LabelTitle->setText(caption);

    m_tabs->CreateInitialPages();
    m_pageLog = std::make_unique<TPageLog>(TDb::Instance());

    const QString dataFile = AppDir + QStringLiteral("dat/data.dat");
    if (!TDb::Instance().Open(dataFile))
        WriteLog(QStringLiteral("The database could not be opened: ") + dataFile);
    m_dataProblem = DataFileProblem(TDb::Instance(), dataFile);
    ComputeDownloadDir();
    m_config->Load();
    QCoreApplication::postEvent(this, new MessageEvent(WM_STARTUP_CONTINUE));
    QCoreApplication::sendPostedEvents(this, EventType(WM_STARTUP_CONTINUE));
    m_homeAddress = HomePageUrl();
    m_tiebaAddress = TiebaUrl();
    m_gamesAddress = GamesAddress();
    QCoreApplication::postEvent(this, new MessageEvent(WM_REFRESH_FAVORITES));
    QCoreApplication::postEvent(this, new PayloadEvent<QString>(WM_SERVICE_CONFIG, std::make_unique<QString>(BuiltInServiceConfig())));

    setAcceptDrops(true);
    qApp->installEventFilter(this);
    ConnectSessionEnd();
}

void TFormMain::StartupContinue()
{
    m_tabs->StartFirstSparePage();
    TDb& db = TDb::Instance();
    m_domainKernel = std::make_unique<TDomainKernel>(db);
    m_history = std::make_unique<THistory>(db);
    m_favorites = std::make_unique<TFavorites>(db);
    CreateDownloadQueue();
    m_tabs->SetStores(m_domainKernel.get(), m_history.get());

    UpdateEngineIcon();
    m_tabs->UpdateTabWidths();
    BuildFavoritesBar();

    if (m_commandLineAddress)
        m_tabs->OpenInNewTab(StartAddressFromArgument(*m_commandLineAddress), 0);
    else if (m_config->StartupMode == 0 && m_pageLog->Count() > 0)
        PanelConfirm->show();

    RegisterBossKey();
    SetIeEmulation(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    if (m_config->DefaultBrowserCheck && GetDefaultBrowserProgId() != QLatin1String(ProductId))
        SetAsDefaultBrowser(QCoreApplication::applicationFilePath());
}

void TFormMain::ApplyServiceConfig(const QString& json)
{
    const QJsonObject config = QJsonDocument::fromJson(json.toUtf8()).object();
    const QJsonObject ad = QJsonDocument::fromJson(config.value(QStringLiteral("2")).toString().toUtf8()).object();
    if (!ad.isEmpty()) {
        LabelAd->setText(ad.value(QStringLiteral("name")).toString());
        m_adAddress = ad.value(QStringLiteral("url")).toString();
        LabelAd->setToolTip(Qt::convertFromPlainText(m_adAddress));
        LabelAd->setFixedWidth(LabelAd->fontMetrics().horizontalAdvance(LabelAd->text()) + 2);
    }
    m_searchKeyword = config.value(QStringLiteral("4")).toString();
    m_keywordAddress = config.value(QStringLiteral("6")).toString();
    if (!m_searchKeyword.isEmpty() && !m_frame->EditSearch->hasFocus())
        m_frame->EditSearch->setText(m_searchKeyword);
    if (m_domainKernel)
        m_domainKernel->AddBuiltInIeDomains(BuiltInIeDomains());
    OpenStartPages();
}

void TFormMain::OpenStartPages()
{
    if (m_config->HomePage.trimmed().isEmpty()) {
        if (!m_commandLineAddress)
            m_tabs->OpenInNewTab(m_homeAddress, 0);
        return;
    }
    m_tabs->OpenInNewTab(m_config->HomePage, 0);
}

void TFormMain::RestoreLastPages()
{
    const TPageList pages = m_pageLog->ListUrls();
    for (int i = 0; i < pages.size() && !m_closing; ++i) {
        TBrowserTab* tab = m_tabs->CurrentTab();
        if (i == 0 && tab && tab->chromium && tab->kind == TabKindChromium)
            tab->chromium->Navigation().Load(pages[i].url);
        else
            m_tabs->OpenInNewTab(pages[i].url, 0);
        // The tabs appear one after another.
        QCoreApplication::processEvents();
    }
}

void TFormMain::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_firstShowPending)
        return;
    ApplySkin(m_config->SkinIndex, false);
    if (x() < 0 || y() < 0)
        move(qMax(0, x()), qMax(0, y()));
    m_firstShowPending = false;
    // Told once, after the window is there; the file itself is left exactly as it is.
    if (!m_dataProblem.isEmpty()) {
        QTimer::singleShot(0, this, [this] {
            if (!m_closing)
                ShowMessageBox(m_dataProblem, MB_ICONWARNING, this);
        });
    }
    SetMaximisedButtons(true);
    // Without a window manager nothing maximises: fill the screen's work area ourselves.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    showMaximized();
}
