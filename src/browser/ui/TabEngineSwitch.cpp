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
    if (m_closing || !tab || tab->kind == TabKindOptions || !tab->tabSheet)
        return false;
    TTabSheet* page = tab->tabSheet;
    QString address;
    if (tab->kind == TabKindIe) {
        TabView* ie = tab->ie.get();
        address = BlankIfEmpty(target.isEmpty() && ie ? ie->Url() : target);
        if (!tab->chromium) {
            tab->chromium = CreateView(EngineKind::Chromium, page, {});
            if (!tab->chromium)
                return false;
            tab->secondEngineMissing = false;
            tab->browserId = tab->chromium->BrowserId();
            tab->chromium->Widget()->raise();
            tab->chromium->Navigation().Load(address);
        } else {
            Reveal(*tab->chromium, address);
        }
        tab->kind = TabKindChromium;
        tab->viewWindow = tab->chromium->Widget();
        RememberEngine(address, TabKindChromium);
        Retire(ie);
    } else {
        TabView* chromium = tab->chromium.get();
        if (!chromium)
            return false;
        address = BlankIfEmpty(target.isEmpty() ? chromium->Url() : target);
        if (!tab->ie) {
            tab->ie = CreateView(EngineKind::Ie, page, {});
            if (!tab->ie)
                return false;
            tab->secondEngineMissing = false;
            tab->ie->Widget()->raise();
            tab->ie->Navigation().Load(address);
        } else {
            Reveal(*tab->ie, address);
        }
        tab->kind = TabKindIe;
        tab->viewWindow = tab->ie->Widget();
        RememberEngine(address, TabKindIe);
        CloseDevTools(tab);
        Retire(chromium);
    }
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
