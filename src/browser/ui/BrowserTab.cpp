/*
 * Holds one view slot per engine and picks the widget that fills the page: the options widget if
 * set, else the current engine's view, else null.
 */
#include "browser/ui/BrowserTab.h"

#include "browser/ui/PageControl.h"

#include <QWidget>

QString TBrowserTab::Caption() const
{
    return m_page ? m_page->Caption : QString();
}

TabView* TBrowserTab::SetView(EngineKind engine, std::unique_ptr<TabView> view)
{
    // Destroys any view already held for this engine; the other engine's view stays.
    m_views[Slot(engine)] = std::move(view);
    m_engine = engine;
    return m_views[Slot(engine)].get();
}

void TBrowserTab::ReleaseViews()
{
    m_views[0].reset();
    m_views[1].reset();
}

void TBrowserTab::ShowOptions(QWidget* options)
{
    m_isOptions = true;
    m_options = options;
}

QWidget* TBrowserTab::ShownWidget() const
{
    if (m_isOptions)
        return m_options.data();
    if (TabView* view = View())
        return view->Widget();
    return nullptr;
}
