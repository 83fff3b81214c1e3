#include "browser/ui/TabManager.h"

#include "browser/ui/PageControl.h"
#include "browser/ui/TabStrip.h"

#include <QVBoxLayout>

namespace {

QString BlankIfEmpty(const QString& address)
{
    return address.trimmed().isEmpty() ? QStringLiteral("about:blank") : address;
}

// Shows the view and loads the address unless it shows it already.
void Reveal(TabView& view, const QString& address)
{
    view.Widget()->show();
    view.Widget()->raise();
    if (view.Url() != address)
        view.Navigation().Load(address);
}

// The engine left behind keeps its view, blank and hidden, for the next switch.
void Retire(TabView* view)
{
    if (!view)
        return;
    view->Navigation().Load(QStringLiteral("about:blank"));
    view->Widget()->hide();
}

} // namespace

bool TTabManager::SwitchEngine(TBrowserTab* tab, const QString& target)
{
    if (m_closing || !tab || tab->IsOptions() || !tab->Page())
        return false;
    TTabSheet* page = tab->Page();
    TabView* current = tab->View();
    const EngineKind from = tab->Engine();
    const EngineKind to = OtherEngine(from);
    // A pop-up of the first engine without its view yet has nothing to switch.
    if (!current && from == EngineKind::Chromium)
        return false;
    const QString address = BlankIfEmpty(target.isEmpty() && current ? current->Url() : target);
    if (TabView* kept = tab->ViewOf(to)) {
        tab->ShowEngine(to);
        Reveal(*kept, address);
    } else {
        TabView* made = tab->SetView(to, CreateView(to, page, {}));
        if (!made) {
            tab->ShowEngine(from);
            return false;
        }
        tab->secondEngineMissing = false;
        if (to == EngineKind::Chromium)
            tab->browserId = made->BrowserId();
        made->Widget()->raise();
        made->Navigation().Load(address);
    }
    tab->viewWindow = tab->View()->Widget();
    RememberEngine(address, to);
    if (tab->devToolsHost == current)
        CloseDevTools(tab);
    Retire(current);

    TabView* shown = tab->View();
    tab->loaded = !shown->IsLoading();
    if (page == m_pages->ActivePage()) {
        shown->Widget()->setFocus();
        Q_EMIT ShowAddress(address);
        Q_EMIT ActiveLoadingChanged(tab->loaded);
    }
    m_pages->Strip()->update();
    Q_EMIT EngineSwitched(tab);
    return true;
}
