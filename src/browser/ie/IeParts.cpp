/*
 * Carries out a tab's navigation, zoom, find, printing, source and snapshot commands on its WebKit
 * page. Methods that need the page ask the view for it on every call and keep no copy, because it
 * can vanish with its widget; without it they do nothing or report a neutral result. Zoom has no
 * field of its own: it is stored in the document and read back before each step. Printing, preview
 * and page setup share one printer, so a choice made in one carries over to the next.
 */
#include "browser/ie/IeParts.h"

#include "browser/ie/IePage.h"
#include "browser/ie/IeTabView.h"
#include "common/ui/MessageBox.h"
#include "common/ui/Questions.h"

#include <QImage>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QWebFrame>
#include <QWebHistory>
#include <QWebView>

namespace {

constexpr double ZoomPerStep = 0.1;
// The engine takes any style zoom above 0 (layout only saturates near 2^25 pixels, far
// beyond any number of steps), but reads 0 as normal size: the smallest zoom is one step.
constexpr double MinZoom = ZoomPerStep;
// Steps read the zoom back as text, so 0.1 less than 0.2 may come out a hair off.
constexpr double ZoomSlack = 1e-9;
// The raster engine cannot paint beyond this many pixels in either direction.
constexpr int MaxSnapshotSide = 32767;

// Empty when the document has no body or the body has no inline zoom; Factor reads both as normal
// size.
QString BodyZoomText(QWebFrame* frame)
{
    return frame->evaluateJavaScript(QStringLiteral("document.body ? String(document.body.style.zoom) : ''")).toString();
}

// The value goes into the script unquoted, so it must be a plain number literal.
void SetBodyZoom(QWebFrame* frame, const QString& value)
{
    frame->evaluateJavaScript(QStringLiteral("if (document.body) document.body.style.zoom = %1;").arg(value));
}

} // namespace

// fromUserInput accepts what a user would type, so an address without a scheme still loads.
void IeNavigation::Load(const QString& address)
{
    if (auto* page = m_tab.Page())
        page->mainFrame()->load(QUrl::fromUserInput(address));
}

void IeNavigation::Back()
{
    if (auto* page = m_tab.Page())
        page->triggerAction(QWebPage::Back);
}

void IeNavigation::Forward()
{
    if (auto* page = m_tab.Page())
        page->triggerAction(QWebPage::Forward);
}

void IeNavigation::Reload()
{
    if (auto* page = m_tab.Page())
        page->triggerAction(QWebPage::Reload);
}

void IeNavigation::Stop()
{
    if (auto* page = m_tab.Page())
        page->triggerAction(QWebPage::Stop);
}

bool IeNavigation::CanGoBack() const
{
    const auto* page = m_tab.Page();
    return page && page->history()->canGoBack();
}

bool IeNavigation::CanGoForward() const
{
    const auto* page = m_tab.Page();
    return page && page->history()->canGoForward();
}

// Returns false and leaves the zoom as it was when the step would go below the minimum. From an
// unset zoom, a delta of 2 writes "1.200000".
bool IeZoom::StepBy(int delta)
{
    auto* page = m_tab.Page();
    if (!page)
        return false;
    const double zoom = Factor() + ZoomPerStep * delta;
    // Nine steps down from 1.0 give 0.09999999999999998, which the slack lets through and qMax
    // lifts to 0.1; a tenth step gives about 0 and is refused.
    if (zoom < MinZoom - ZoomSlack)
        return false;
    // Fixed notation: the engine's style parser takes no exponent.
    SetBodyZoom(page->mainFrame(), QString::number(qMax(zoom, MinZoom), 'f', 6));
    return true;
}

void IeZoom::Reset()
{
    if (auto* page = m_tab.Page())
        SetBodyZoom(page->mainFrame(), QStringLiteral("1"));
}

// Text that is not a bare number, such as a page's own "50%", counts as 1.0, so the next step
// starts from there.
double IeZoom::Factor() const
{
    auto* page = m_tab.Page();
    if (!page)
        return 1.0;
    const QString text = BodyZoomText(page->mainFrame()).trimmed();
    bool ok = false;
    const double zoom = text.toDouble(&ok);
    return text.isEmpty() || !ok ? 1.0 : zoom;
}

// An empty text or a missing page still reaches the callback, with false, so a caller waiting for
// an answer gets one.
void IeFind::Find(const QString& text, bool forward, bool matchCase, std::function<void(bool found)> done)
{
    auto* page = m_tab.Page();
    bool found = false;
    if (page && !text.isEmpty()) {
        QWebPage::FindFlags flags = QWebPage::FindWrapsAroundDocument;
        if (!forward)
            flags |= QWebPage::FindBackward;
        if (matchCase)
            flags |= QWebPage::FindCaseSensitively;
        found = page->findText(text, flags);
    }
    if (done)
        done(found);
}

void IeFind::StopFind()
{
    if (auto* page = m_tab.Page())
        page->findText(QString());
}

IePrinting::IePrinting(IeTabView& tab)
    : m_tab(tab)
{
}

// Defined here because QPrinter is only forward-declared in the header.
IePrinting::~IePrinting() = default;

// Made on first use and then kept, so settings from PageSetup are still there when Print or
// PrintPreview runs.
QPrinter& IePrinting::Printer()
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_printer;
}

void IePrinting::Print(QWidget* parent)
{
    auto* page = m_tab.Page();
    if (!page)
        return;
    QPrintDialog dialog(&Printer(), parent);
    // The dialog has written the user's choices into the shared printer by now; a cancelled dialog
    // prints nothing.
    if (dialog.exec() == QDialog::Accepted)
        page->mainFrame()->print(&Printer());
}

void IePrinting::PrintPreview(QWidget* parent)
{
    auto* page = m_tab.Page();
    if (!page)
        return;
    QPrintPreviewDialog dialog(&Printer(), parent);
    QWebFrame* frame = page->mainFrame();
    // The preview emits this whenever it needs its pages drawn again, for example after a layout
    // change. With the frame as context, the connection ends if the frame is destroyed.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, frame, [frame](QPrinter* printer) { frame->print(printer); });
    dialog.exec();
}

void IePrinting::PageSetup(QWidget* parent)
{
    QPageSetupDialog dialog(&Printer(), parent);
    dialog.exec();
}

void IeSource::ToHtml(std::function<void(const QString& html)> done)
{
    auto* page = m_tab.Page();
    const QString html = page ? page->mainFrame()->toHtml() : QString();
    if (done)
        done(html);
}

void IeSource::SaveWithEngineDialog(QWidget* parent)
{
    auto* page = m_tab.Page();
    if (!page)
        return;
    QString name = m_tab.Title().trimmed();
    // A slash would be read as a folder separator: the title "a/b" suggests "a_b.html", and a
    // blank title "index.html".
    name.replace('/', '_');
    if (name.isEmpty())
        name = QStringLiteral("index");
    const QString path = AskSaveFileName(parent, QString::fromUtf8("保存网页"), name + ".html",
                                         QString::fromUtf8("html网页 (*.htm *.html)"), QStringLiteral("html"));
    if (path.isEmpty())
        return;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves an existing file intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(page->mainFrame()->toHtml().toUtf8()) < 0 || !file.commit())
        ShowMessageBox(QString::fromUtf8("保存失败！"), MB_ICONWARNING, parent);
}

void IeSource::SelectAll()
{
    if (auto* page = m_tab.Page())
        page->triggerAction(QWebPage::SelectAll);
}

void IeSource::Cut()
{
    if (auto* page = m_tab.Page())
        page->triggerAction(QWebPage::Cut);
}

void IeSource::Copy()
{
    if (auto* page = m_tab.Page())
        page->triggerAction(QWebPage::Copy);
}

void IeSource::RunScript(const QString& script, std::function<void(const QVariant& result)> done)
{
    auto* page = m_tab.Page();
    // Without a page the callback receives an invalid QVariant.
    const QVariant result = page ? page->mainFrame()->evaluateJavaScript(script) : QVariant();
    if (done)
        done(result);
}

void IeSnapshot::Capture(std::function<void(const QImage& image)> done)
{
    auto* page = m_tab.Page();
    QImage image;
    if (page) {
        QWebFrame* frame = page->mainFrame();
        const QSize viewport = page->viewportSize();
        const QPoint scroll = frame->scrollPosition();
        // At least the viewport, at most the paint limit: contents of 1000x40000 in a 1200x800
        // viewport give 1200x32767, and the rest is cut off.
        QSize size = frame->contentsSize().expandedTo(viewport).boundedTo(QSize(MaxSnapshotSide, MaxSnapshotSide));
        if (!size.isEmpty()) {
            image = QImage(size, QImage::Format_RGB32);
            // An image too large to allocate comes back null and is passed to the callback as
            // such, with the page left untouched.
            if (!image.isNull()) {
                image.fill(Qt::white);
                // Laid out at the document's full size, the frame draws what the user would
                // see by scrolling.
                page->setViewportSize(size);
                QPainter painter(&image);
                frame->render(&painter);
                painter.end();
                // The viewport goes back first: at full size there is little or nothing to scroll,
                // so the old position would be clamped.
                page->setViewportSize(viewport);
                frame->setScrollPosition(scroll);
            }
        }
    }
    if (done)
        done(image);
}
