/*
 * Docks an engine's developer tools under the page, in a vertical splitter on the tab's sheet.
 * Opening records the splitter, the tools widget and the view they belong to on the tab, then
 * LayoutTab calls DockDevTools, which puts the view above the tools and shares out the height.
 * Closing takes the view back to the sheet before the splitter goes.
 */
#include "browser/ui/TabManager.h"

#include "browser/ui/PageControl.h"

#include <QSplitter>
#include <QVBoxLayout>

namespace {

constexpr int kToolsHeight = 240;
constexpr int kSplitterHeight = 4;
const char* const kHeightMemory = "heightMemory";

} // namespace

bool TTabManager::OpenDevTools(TBrowserTab* tab)
{
    TabView* view = tab ? tab->View() : nullptr;
    if (m_closing || !view || !view->DevTools().Supported())
        return false;
    if (tab->DevToolsOpen())
        return true;
    TTabSheet* page = tab->Page();
    auto* splitter = new QSplitter(Qt::Vertical, page);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    splitter->setHandleWidth(kSplitterHeight);
    splitter->setChildrenCollapsible(false);
    // The tools' height travels with the splitter, so a dragged height lasts until the tools are
    // closed.
    splitter->setProperty(kHeightMemory, kToolsHeight);
    QWidget* tools = view->DevTools().Open(splitter);
    if (!tools) {
        delete splitter;
        return false;
    }
    tools->setObjectName(QStringLiteral("DevToolsView"));
    splitter->addWidget(tools);
    page->Layout()->insertWidget(0, splitter);
    splitter->show();
    tab->splitter = splitter;
    tab->devToolsView = tools;
    tab->devToolsHost = view;
    connect(splitter, &QSplitter::splitterMoved, this, [this, tab, splitter] {
        const QList<int> sizes = splitter->sizes();
        if (sizes.size() == 2)
            splitter->setProperty(kHeightMemory, sizes[1]);
        LayoutTab(tab);
    });
    LayoutTab(tab);
    return true;
}

void TTabManager::CloseDevTools(TBrowserTab* tab)
{
    if (!tab || !tab->DevToolsOpen())
        return;
    TabView* host = tab->devToolsHost;
    tab->devToolsHost = nullptr;
    host->DevTools().Close();
    QWidget* view = host->Widget();
    // Deleting a QSplitter deletes its children, so the page's view must move back to the sheet
    // first.
    if (view && tab->splitter && view->parentWidget() == tab->splitter) {
        tab->Page()->Layout()->insertWidget(0, view);
        view->show();
    }
    delete tab->splitter.data();
    tab->devToolsView = nullptr;
    LayoutTab(tab);
}

void TTabManager::DockDevTools(TBrowserTab* tab)
{
    if (!tab->DevToolsOpen() || !tab->splitter)
        return;
    QSplitter* splitter = tab->splitter;
    // The view is away in the full-screen panel: it comes back here first.
    QWidget* view = tab->devToolsHost->Widget();
    if (view && view->parentWidget() == tab->Page())
        splitter->insertWidget(0, view);
    if (splitter->count() != 2)
        return;
    const int available = tab->Page()->height() - kSplitterHeight;
    // A page 600 high leaves 596: 240 for the tools, 356 for the view. At 100 the tools are cut to
    // 96.
    const int tools = qBound(0, splitter->property(kHeightMemory).toInt(), qMax(0, available));
    splitter->setSizes({ qMax(0, available - tools), tools });
}
