/*
 * Carries out a view's commands on its web engine page: navigation, zoom, find, printing, source
 * and scripts, snapshot and developer tools. Each part asks the view for the page or widget at the
 * moment of the call and checks it for null, since the widget can go before the view object does.
 * Results go to callbacks, some of which run before the method returns and others once the engine
 * has answered.
 */
#include "browser/chromium/ChromiumParts.h"

#include "browser/chromium/ChromiumPage.h"
#include "browser/chromium/ChromiumTabView.h"

#include <QImage>
#include <QPrintDialog>
#include <QPrinter>
#include <QWebEngineHistory>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <algorithm>
#include <cmath>

namespace {

constexpr double LevelBase = 1.2;
constexpr double LevelPerStep = 0.5;
// The factors the engine shows (25 % to 500 %); it ignores any other.
constexpr double MinFactor = 0.25;
constexpr double MaxFactor = 5.0;
// Levels turned into factors and back are not exact.
constexpr double FactorSlack = 1e-6;

} // namespace

void ChromiumNavigation::Load(const QString& address)
{
    // fromUserInput repairs typed addresses, for instance by adding a missing scheme, so the text
    // need not be a complete URL.
    if (auto* page = m_tab.Page())
        page->load(QUrl::fromUserInput(address));
}

void ChromiumNavigation::Back()
{
    if (auto* page = m_tab.Page())
        page->triggerAction(QWebEnginePage::Back);
}

void ChromiumNavigation::Forward()
{
    if (auto* page = m_tab.Page())
        page->triggerAction(QWebEnginePage::Forward);
}

void ChromiumNavigation::Reload()
{
    if (auto* page = m_tab.Page())
        page->triggerAction(QWebEnginePage::Reload);
}

void ChromiumNavigation::Stop()
{
    if (auto* page = m_tab.Page())
        page->triggerAction(QWebEnginePage::Stop);
}

bool ChromiumNavigation::CanGoBack() const
{
    const auto* page = m_tab.Page();
    return page && page->history()->canGoBack();
}

bool ChromiumNavigation::CanGoForward() const
{
    const auto* page = m_tab.Page();
    return page && page->history()->canGoForward();
}

// Reads the current factor back as a level, moves it by half a level per step and turns it into a
// factor again. From 1.0, one step in gives 1.2^0.5, about 1.095. The 17th gives about 4.71; the
// 18th would give about 5.16, so it returns false and leaves the page alone.
bool ChromiumZoom::StepBy(int delta)
{
    auto* page = m_tab.Page();
    if (!page)
        return false;
    const double level = std::log(page->zoomFactor()) / std::log(LevelBase) + LevelPerStep * delta;
    const double factor = std::pow(LevelBase, level);
    // Clamped, the step would count while the page stayed (or nearly stayed) where it was.
    if (factor < MinFactor - FactorSlack || factor > MaxFactor + FactorSlack)
        return false;
    // A factor that passed only thanks to the slack is brought back inside the range, or the
    // engine would ignore it.
    page->setZoomFactor(std::clamp(factor, MinFactor, MaxFactor));
    return true;
}

void ChromiumZoom::Reset()
{
    if (auto* page = m_tab.Page())
        page->setZoomFactor(1.0);
}

double ChromiumZoom::Factor() const
{
    const auto* page = m_tab.Page();
    return page ? page->zoomFactor() : 1.0;
}

// Without a page or text, done gets false before this returns and the remembered search stays as
// it was. Otherwise done runs when the engine reports its result.
void ChromiumFind::Find(const QString& text, bool forward, bool matchCase, std::function<void(bool found)> done)
{
    auto* page = m_tab.Page();
    if (!page || text.isEmpty()) {
        if (done)
            done(false);
        return;
    }
    // The same text again continues the last search, which the engine never answers when
    // the case rule changed: start afresh instead.
    if (text == m_lastText && matchCase != m_lastMatchCase)
        page->findText(QString());
    m_lastText = text;
    m_lastMatchCase = matchCase;
    QWebEnginePage::FindFlags flags;
    if (!forward)
        flags |= QWebEnginePage::FindBackward;
    if (matchCase)
        flags |= QWebEnginePage::FindCaseSensitively;
    page->findText(text, flags, [done = std::move(done)](bool found) {
        if (done)
            done(found);
    });
}

// Forgetting the text makes the next search count as new, whatever its case rule. The empty search
// clears the highlighted matches.
void ChromiumFind::StopFind()
{
    m_lastText.clear();
    if (auto* page = m_tab.Page())
        page->findText(QString());
}

ChromiumPrinting::ChromiumPrinting(ChromiumTabView& tab)
    : m_tab(tab)
{
}

// Defined here, where QPrinter is a complete type; the header only declares it, which is not
// enough to destroy the unique_ptr.
ChromiumPrinting::~ChromiumPrinting() = default;

void ChromiumPrinting::Print(QWidget* parent)
{
    auto* page = m_tab.Page();
    // One print job at a time: the engine still draws into the printer of the last one.
    if (!page || m_printing)
        return;
    // Made on the first print and then kept, so the dialog opens again with the settings chosen
    // last time.
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrintDialog dialog(m_printer.get(), parent);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_printing = true;
    // The flag drops whether or not the job succeeded, so a failed job does not block the next
    // one.
    page->print(m_printer.get(), [this](bool) { m_printing = false; });
}

// Without a page, done gets an empty string at once; otherwise the engine delivers the HTML later.
// RunScript follows the same pattern with an invalid QVariant.
void ChromiumSource::ToHtml(std::function<void(const QString& html)> done)
{
    auto* page = m_tab.Page();
    if (!page) {
        if (done)
            done(QString());
        return;
    }
    page->toHtml([done = std::move(done)](const QString& html) {
        if (done)
            done(html);
    });
}

void ChromiumSource::SelectAll()
{
    // The engine's own command needs a focused frame; the main frame is meant, focused or not.
    if (auto* page = m_tab.Page())
        page->runJavaScript(QStringLiteral("document.execCommand('selectAll');"));
}

void ChromiumSource::Cut()
{
    if (auto* page = m_tab.Page())
        page->triggerAction(QWebEnginePage::Cut);
}

void ChromiumSource::Copy()
{
    if (auto* page = m_tab.Page())
        page->triggerAction(QWebEnginePage::Copy);
}

void ChromiumSource::RunScript(const QString& script, std::function<void(const QVariant& result)> done)
{
    auto* page = m_tab.Page();
    if (!page) {
        if (done)
            done(QVariant());
        return;
    }
    page->runJavaScript(script, [done = std::move(done)](const QVariant& result) {
        if (done)
            done(result);
    });
}

void ChromiumSnapshot::Capture(std::function<void(const QImage& image)> done)
{
    auto* view = m_tab.View();
    // Grabs the widget as it is laid out now, so only the visible part of the page is in the
    // image. A missing widget gives a null image, and done still runs before this returns.
    const QImage image = view ? view->grab().toImage() : QImage();
    if (done)
        done(image);
}

// Opening twice returns the existing view, and the new parent is then ignored. Returns null
// without a page.
QWidget* ChromiumDevTools::Open(QWidget* parent)
{
    auto* page = m_tab.Page();
    if (!page)
        return nullptr;
    if (m_toolsView)
        return m_toolsView;
    m_toolsView = new QWebEngineView(parent);
    // A child of the tools view, so deleting that view removes this page as well.
    auto* toolsPage = new QWebEnginePage(page->profile(), m_toolsView);
    m_toolsView->setPage(toolsPage);
    page->setDevToolsPage(toolsPage);
    return m_toolsView;
}

void ChromiumDevTools::Close()
{
    if (auto* page = m_tab.Page())
        page->setDevToolsPage(nullptr);
    // Detached from the page first, then deleted. The QPointer turns null by itself, so IsOpen()
    // becomes false and a second Close() deletes nothing.
    delete m_toolsView.data();
}
