#include "browser/ie/IeTabView.h"

#include "download/DownloadContext.h"
#include "download/SafeFileName.h"
#include "browser/ie/IePage.h"
#include "browser/ie/IeParts.h"

#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QPixmap>
#include <QWebFrame>
#include <QWebPage>
#include <QWebHitTestResult>
#include <QWebView>

namespace {

// The engine's agent for an address, which QWebPage keeps to itself; asked of a page of its
// own rather than of the page's script, which may rewrite it.
class AgentProbe : public QWebPage {
public:
    QByteArray For(const QUrl& url) const { return userAgentForUrl(url).toUtf8(); }
};

// Records what the worker must send to fetch the address as this page would, and gives
// the address in its encoded form.
QString RememberDownloadRequest(QWebPage* page, const QUrl& url, const QNetworkRequest& request)
{
    TDownloadContext context;
    if (page) {
        if (QNetworkCookieJar* jar = page->networkAccessManager()->cookieJar()) {
            QList<QByteArray> pairs;
            for (const QNetworkCookie& cookie : jar->cookiesForUrl(url))
                pairs.append(cookie.toRawForm(QNetworkCookie::NameAndValueOnly));
            context.Cookies = pairs.join("; ");
        }
    }
    // The engine's own request carries its referrer and agent; a request made for "save
    // link" may lack them, and then the page stands in.
    context.Referrer = request.rawHeader("Referer");
    if (context.Referrer.isEmpty() && page) {
        const QUrl frame = page->mainFrame()->url();
        const bool downgrade = frame.scheme() == QLatin1String("https") && url.scheme() != QLatin1String("https");
        if ((frame.scheme() == QLatin1String("http") || frame.scheme() == QLatin1String("https")) && !downgrade
            && frame.adjusted(QUrl::RemoveFragment) != url.adjusted(QUrl::RemoveFragment))
            context.Referrer = frame.toEncoded(QUrl::RemoveFragment | QUrl::RemoveUserInfo);
    }
    context.UserAgent = request.rawHeader("User-Agent");
    if (context.UserAgent.isEmpty())
        context.UserAgent = AgentProbe().For(url);
    // Encoded, so that "%20" and the like reach the worker as the page wrote them.
    const QString address = QString::fromLatin1(url.toEncoded());
    RememberDownloadContext(address, context);
    return address;
}

} // namespace

IeTabView::IeTabView(QWidget* parent, const TabViewOptions& options)
    : m_view(new QWebView(parent))
    , m_id(NextBrowserId())
    , m_popup(options.popup)
    , m_navigation(std::make_unique<IeNavigation>(*this))
    , m_zoom(std::make_unique<IeZoom>(*this))
    , m_find(std::make_unique<IeFind>(*this))
    , m_printing(std::make_unique<IePrinting>(*this))
    , m_source(std::make_unique<IeSource>(*this))
    , m_snapshot(std::make_unique<IeSnapshot>(*this))
    , m_devTools(std::make_unique<IeDevTools>())
{
    m_page = new IePage(this, m_view);
    m_view->setPage(m_page);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    ConnectPage();
    WatchUserInput(m_view);
}

IeTabView::~IeTabView()
{
    delete m_view.data();
}

void IeTabView::ConnectPage()
{
    QWebFrame* frame = m_page->mainFrame();
    connect(frame, &QWebFrame::urlChanged, this, [this](const QUrl& url) { Q_EMIT UrlChanged(url.toString()); });
    connect(frame, &QWebFrame::titleChanged, this, &TabView::TitleChanged);
    connect(frame, &QWebFrame::loadStarted, this, [this] { SetIcon(QIcon()); });
    connect(frame, &QWebFrame::loadFinished, this, &IeTabView::LoadIcon);
    connect(frame, &QWebFrame::loadStarted, this, &IeTabView::NoteLoadStarted);
    connect(frame, &QWebFrame::loadFinished, this, &IeTabView::NoteLoadFinished);
    connect(m_page, &QWebPage::linkHovered, this, [this](const QString& link, const QString&, const QString&) { NoteLinkHovered(link); });
    connect(m_page, &QWebPage::statusBarMessage, this, &TabView::StatusTextChanged);
    connect(m_page, &QWebPage::windowCloseRequested, this, &TabView::CloseRequested);
    connect(m_page, &QWebPage::unsupportedContent, this, &IeTabView::OnUnsupportedContent);
    connect(m_page, &QWebPage::downloadRequested, this, &IeTabView::OnDownloadRequested);
    connect(m_view, &QWidget::customContextMenuRequested, this, &IeTabView::OnContextMenu);
}

QWidget* IeTabView::Widget()
{
    return m_view;
}

QString IeTabView::Url() const
{
    return m_page ? m_page->mainFrame()->url().toString() : QString();
}

QString IeTabView::Title() const
{
    return m_page ? m_page->mainFrame()->title() : QString();
}

QIcon IeTabView::Icon() const
{
    return m_icon;
}

void IeTabView::SetIcon(const QIcon& icon)
{
    // A reading on its way is forgotten, not aborted: the network layer warns when an
    // abort meets an error it has queued already.
    m_iconReply = nullptr;
    if (icon.isNull() && m_icon.isNull())
        return;
    m_icon = icon;
    Q_EMIT IconChanged(m_icon);
}

void IeTabView::LoadIcon(bool ok)
{
    if (!ok || !m_page)
        return;
    const QUrl page = m_page->mainFrame()->url();
    if (page.scheme() != QLatin1String("http") && page.scheme() != QLatin1String("https"))
        return;
    // The page's own icon link, else the site's favicon.ico, as the other engine does.
    const QString linked = m_page->mainFrame()
                               ->evaluateJavaScript(QStringLiteral(
                                   "(function(){try{var ls=document.getElementsByTagName('link');"
                                   "for(var i=0;i<ls.length;++i){var r=(ls[i].rel||'').toLowerCase().split(/\\s+/);"
                                   "if(r.indexOf('icon')>=0&&ls[i].href)return ls[i].href;}return '';}catch(x){return '';}})()"))
                               .toString();
    QUrl icon = linked.isEmpty() ? page.resolved(QUrl(QStringLiteral("/favicon.ico"))) : QUrl(linked);
    if (icon.scheme() != QLatin1String("http") && icon.scheme() != QLatin1String("https"))
        return;
    QNetworkRequest request(icon);
    QNetworkReply* reply = m_page->networkAccessManager()->get(request);
    m_iconReply = reply;
    constexpr qint64 kMaxIconBytes = 1024 * 1024;
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        if (received > kMaxIconBytes || total > kMaxIconBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    connect(reply, &QNetworkReply::finished, this, [this, reply, page] {
        if (reply != m_iconReply || reply->error() != QNetworkReply::NoError || !m_page || m_page->mainFrame()->url() != page)
            return;
        QPixmap picture;
        if (picture.loadFromData(reply->readAll()) && !picture.isNull()) {
            m_icon = QIcon(picture);
            Q_EMIT IconChanged(m_icon);
        }
    });
}

TabNavigation& IeTabView::Navigation() { return *m_navigation; }
TabZoom& IeTabView::Zoom() { return *m_zoom; }
TabFind& IeTabView::Find() { return *m_find; }
TabPrinting& IeTabView::Printing() { return *m_printing; }
TabSource& IeTabView::Source() { return *m_source; }
TabSnapshot& IeTabView::Snapshot() { return *m_snapshot; }
TabDevTools& IeTabView::DevTools() { return *m_devTools; }

QAction* IeTabView::EngineAction(EngineCommand command)
{
    if (!m_page)
        return nullptr;
    switch (command) {
    case EngineCommand::Back:
        return m_page->action(QWebPage::Back);
    case EngineCommand::Forward:
        return m_page->action(QWebPage::Forward);
    case EngineCommand::Undo:
        return m_page->action(QWebPage::Undo);
    case EngineCommand::Redo:
        return m_page->action(QWebPage::Redo);
    case EngineCommand::Cut:
        return m_page->action(QWebPage::Cut);
    case EngineCommand::Copy:
        return m_page->action(QWebPage::Copy);
    case EngineCommand::Paste:
        return m_page->action(QWebPage::Paste);
    case EngineCommand::SelectAll:
        return m_page->action(QWebPage::SelectAll);
    case EngineCommand::CopyImage:
        // Acts on the element of the last context-menu request (OnContextMenu).
        return m_page->action(QWebPage::CopyImageToClipboard);
    }
    return nullptr;
}

QString IeTabView::ActiveElementLink() const
{
    if (!m_page)
        return QString();
    const QVariant href = m_page->mainFrame()->evaluateJavaScript(QStringLiteral(
        "(function(){try{var e=document.activeElement;return e&&e.getAttribute?(e.getAttribute('href')||''):'';}"
        "catch(x){return '';}})()"));
    return href.toString();
}

QWebPage* IeTabView::CreatePopupPage()
{
    PopupRequest request;
    // WebKit does not focus a link on a mouse click, so a clicked target link is not the
    // active element: the link under the last press (or the pointer) stands in for it.
    request.userLink = ActiveElementLink();
    if (request.userLink.isEmpty())
        request.userLink = UserLink();
    request.openerIsPopup = m_popup;
    request.openerId = m_id;
    auto* popup = qobject_cast<IeTabView*>(RequestPopup(request));
    if (!popup)
        return nullptr;
    // One press opens one window.
    ForgetPressedLink();
    return popup->Page();
}

QPointF IeTabView::PagePoint(const QPoint& widgetPos) const
{
    const double zoom = m_page ? m_page->mainFrame()->zoomFactor() : 1.0;
    return QPointF(widgetPos) / (zoom > 0 ? zoom : 1.0);
}

void IeTabView::OnContextMenu(const QPoint& pos)
{
    ContextMenuData data;
    if (m_page) {
        // The engine's actions (copy image, and the editing actions' enabled states) follow
        // the element under the pointer from here on.
        m_page->updatePositionDependentActions(pos);
        const QWebHitTestResult hit = m_page->mainFrame()->hitTestContent(pos);
        data.isImage = !hit.imageUrl().isEmpty();
        data.imageUrl = hit.imageUrl();
        data.isLink = !hit.linkUrl().isEmpty();
        data.linkUrl = hit.linkUrl();
        data.isEditable = hit.isContentEditable();
        data.hasSelection = !m_page->selectedText().isEmpty();
        data.canCopyImage = data.isImage && !hit.pixmap().isNull();
    }
    Q_EMIT ContextMenuRequested(m_view->mapToGlobal(pos), data);
}

void IeTabView::OnUnsupportedContent(QNetworkReply* reply)
{
    const QUrl url = reply->url();
    const QString address = RememberDownloadRequest(m_page, url, reply->request());
    QString name = ContentDispositionFileName(reply->rawHeader("Content-Disposition"));
    if (name.isEmpty())
        name = url.fileName();
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    const qint64 total = length.isValid() ? length.toLongLong() : -1;
    reply->abort();
    reply->deleteLater();
    Q_EMIT DownloadRequested(address, name, total);
}

void IeTabView::OnDownloadRequested(const QNetworkRequest& request)
{
    const QString address = RememberDownloadRequest(m_page, request.url(), request);
    Q_EMIT DownloadRequested(address, request.url().fileName(), -1);
}
