/*
 * Joins one web engine widget and its page to the engine-neutral tab interface. Page signals are
 * passed on as the tab's own signals or go through its handlers, while commands go through the
 * part objects made in the constructor. The page calls back into the view for popups. The widget
 * has a Qt parent that may delete it early, so accessors fall back to empty values when the page
 * is gone.
 */
#include "browser/chromium/ChromiumTabView.h"

#include "browser/chromium/ChromiumPage.h"
#include "browser/chromium/ChromiumParts.h"

#include <QAuthenticator>
#include <QWebEngineContextMenuData>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>

// The parts get a reference to a view still under construction; those defined inline merely store
// it. The page is made after them, in the body.
ChromiumTabView::ChromiumTabView(QWidget* parent, const TabViewOptions& options)
    : m_view(new QWebEngineView(parent))
    , m_id(NextBrowserId())
    , m_popup(options.popup)
    , m_navigation(std::make_unique<ChromiumNavigation>(*this))
    , m_zoom(std::make_unique<ChromiumZoom>(*this))
    , m_find(std::make_unique<ChromiumFind>(*this))
    , m_printing(std::make_unique<ChromiumPrinting>(*this))
    , m_source(std::make_unique<ChromiumSource>(*this))
    , m_snapshot(std::make_unique<ChromiumSnapshot>(*this))
    , m_devTools(std::make_unique<ChromiumDevTools>(*this))
{
    // The widget is the page's parent, so deleting the widget deletes the page too.
    m_page = new ChromiumPage(this, m_view);
    // Used only for pages that do not declare an encoding themselves.
    m_page->settings()->setDefaultTextEncoding(QStringLiteral("gb2312"));
    m_view->setPage(m_page);
    // Makes the widget emit customContextMenuRequested instead of showing the engine's menu;
    // OnContextMenu answers it.
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    ConnectPage();
    WatchUserInput(m_view);
}

// The tools are closed first, while the page they must be detached from still exists. If the
// parent widget has already deleted the view, the guarded pointer is null and the delete does
// nothing.
ChromiumTabView::~ChromiumTabView()
{
    m_devTools->Close();
    delete m_view.data();
}

void ChromiumTabView::ConnectPage()
{
    connect(m_page, &QWebEnginePage::urlChanged, this, [this](const QUrl& url) { Q_EMIT UrlChanged(url.toString()); });
    connect(m_page, &QWebEnginePage::titleChanged, this, &TabView::TitleChanged);
    connect(m_page, &QWebEnginePage::iconChanged, this, &TabView::IconChanged);
    connect(m_page, &QWebEnginePage::loadStarted, this, &ChromiumTabView::NoteLoadStarted);
    connect(m_page, &QWebEnginePage::loadFinished, this, &ChromiumTabView::NoteLoadFinished);
    connect(m_page, &QWebEnginePage::linkHovered, this, &ChromiumTabView::NoteLinkHovered);
    connect(m_page, &QWebEnginePage::windowCloseRequested, this, &TabView::CloseRequested);
    // Direct, because the engine reads the authenticator as soon as the signal returns; a queued
    // call would come too late to fill it in.
    connect(m_page, &QWebEnginePage::authenticationRequired, this, &ChromiumTabView::OnAuthentication, Qt::DirectConnection);
    // The third argument, the proxy's host, is dropped, so the handler sees the address requested
    // and not the proxy.
    connect(m_page, &QWebEnginePage::proxyAuthenticationRequired, this,
        [this](const QUrl& address, QAuthenticator* authenticator, const QString&) { OnAuthentication(address, authenticator); },
        Qt::DirectConnection);
    connect(m_view, &QWidget::customContextMenuRequested, this, &ChromiumTabView::OnContextMenu);
}

QWidget* ChromiumTabView::Widget()
{
    return m_view;
}

QString ChromiumTabView::Url() const
{
    return m_page ? m_page->url().toString() : QString();
}

QString ChromiumTabView::Title() const
{
    return m_page ? m_page->title() : QString();
}

QIcon ChromiumTabView::Icon() const
{
    return m_page ? m_page->icon() : QIcon();
}

TabNavigation& ChromiumTabView::Navigation() { return *m_navigation; }
TabZoom& ChromiumTabView::Zoom() { return *m_zoom; }
TabFind& ChromiumTabView::Find() { return *m_find; }
TabPrinting& ChromiumTabView::Printing() { return *m_printing; }
TabSource& ChromiumTabView::Source() { return *m_source; }
TabSnapshot& ChromiumTabView::Snapshot() { return *m_snapshot; }
TabDevTools& ChromiumTabView::DevTools() { return *m_devTools; }

// The returned action belongs to the page and goes with it, so callers should not keep it beyond
// the page's life. Null without a page.
QAction* ChromiumTabView::EngineAction(EngineCommand command)
{
    if (!m_page)
        return nullptr;
    switch (command) {
    case EngineCommand::Back:
        return m_page->action(QWebEnginePage::Back);
    case EngineCommand::Forward:
        return m_page->action(QWebEnginePage::Forward);
    case EngineCommand::Undo:
        return m_page->action(QWebEnginePage::Undo);
    case EngineCommand::Redo:
        return m_page->action(QWebEnginePage::Redo);
    case EngineCommand::Cut:
        return m_page->action(QWebEnginePage::Cut);
    case EngineCommand::Copy:
        return m_page->action(QWebEnginePage::Copy);
    case EngineCommand::Paste:
        return m_page->action(QWebEnginePage::Paste);
    case EngineCommand::SelectAll:
        return m_page->action(QWebEnginePage::SelectAll);
    case EngineCommand::CopyImage:
        // Acts on the image of the last context-menu request.
        return m_page->action(QWebEnginePage::CopyImageToClipboard);
    }
    return nullptr;
}

// Asks for a new tab through RequestPopup and gives the engine that tab's page to load the new
// window into. Null, when no view came back or it is not a Chromium one, makes the engine drop the
// window.
QWebEnginePage* ChromiumTabView::CreatePopupPage()
{
    PopupRequest request;
    // Read before ForgetPressedLink() below. A refused popup returns earlier and leaves the
    // pressed link remembered.
    request.userLink = UserLink();
    request.openerIsPopup = m_popup;
    request.openerId = m_id;
    auto* popup = qobject_cast<ChromiumTabView*>(RequestPopup(request));
    if (!popup)
        return nullptr;
    // One press opens one window.
    ForgetPressedLink();
    return popup->Page();
}

// Converts a widget position to CSS pixels: at zoom 1.25, the point (250, 100) becomes (200, 80).
// A missing page or a factor of zero counts as 1.0, which avoids dividing by zero.
QPointF ChromiumTabView::PagePoint(const QPoint& widgetPos) const
{
    // The engine's zoom scales CSS pixels; widget pixels are the device-independent ones.
    const double zoom = m_page ? m_page->zoomFactor() : 1.0;
    return QPointF(widgetPos) / (zoom > 0 ? zoom : 1.0);
}

// Runs a script out of reach of the page's own variables, though both share the same DOM. Without
// a page, done gets an invalid QVariant at once; otherwise it gets the result later.
void ChromiumTabView::RunOwnScript(const QString& script, std::function<void(const QVariant& result)> done)
{
    if (!m_page) {
        if (done)
            done(QVariant());
        return;
    }
    // A world of its own: the page's scripts cannot change what it reads.
    m_page->runJavaScript(script, QWebEngineScript::ApplicationWorld, [done = std::move(done)](const QVariant& result) {
        if (done)
            done(result);
    });
}

// Turns the engine's record of the clicked spot into engine-neutral data. The signal goes out even
// when there is no valid record; the data then keeps its defaults.
void ChromiumTabView::OnContextMenu(const QPoint& pos)
{
    ContextMenuData data;
    if (m_page) {
        const QWebEngineContextMenuData& engineData = m_page->contextMenuData();
        if (engineData.isValid()) {
            data.isImage = engineData.mediaType() == QWebEngineContextMenuData::MediaTypeImage;
            // Other media, such as video, also have a media address, which must not pass for an
            // image's.
            if (data.isImage)
                data.imageUrl = engineData.mediaUrl();
            data.isLink = !engineData.linkUrl().isEmpty();
            data.linkUrl = engineData.linkUrl();
            data.isEditable = engineData.isContentEditable();
            data.hasSelection = !engineData.selectedText().isEmpty();
            data.canCopyImage = data.isImage && engineData.mediaUrl().isValid();
        }
    }
    // The position arrives in widget coordinates, while a menu is placed in screen coordinates.
    Q_EMIT ContextMenuRequested(m_view->mapToGlobal(pos), data);
}

// Serves both site and proxy logins. Receivers must fill in the authenticator before the signal
// returns, since the user name is checked straight afterwards.
void ChromiumTabView::OnAuthentication(const QUrl& address, QAuthenticator* authenticator)
{
    Q_EMIT AuthenticationRequired(address, authenticator->realm(), authenticator);
    // Left without a user, the request is cancelled as the engine documents it.
    if (authenticator->user().isEmpty())
        *authenticator = QAuthenticator();
}
