/*
 * Keeps the certification badge in step with the current tab, and connects the update bar to the
 * window. Several tab manager signals lead to UpdateBadge, which reads the current tab afresh
 * instead of relying on signal arguments, so repeated signals do no harm.
 */
#include "app/ui/SiteServices.h"

#include "browser/ui/BrowserTab.h"
#include "browser/ui/TabManager.h"
#include "common/Endpoints.h"
#include "service/UpdateCheck.h"
#include "service/ui/FormDomainAdd.h"
#include "service/ui/PanelUpdate.h"
#include "service/ui/SiteBadge.h"

#include <QPointer>
#include <QWidget>

TSiteServices::TSiteServices(QWidget& window, TTabManager& tabs, const TDomainAuth& auth, TSiteBadge& badge,
                             TPanelUpdate& updateBar)
    : QObject(&window)
    , m_window(window)
    , m_tabs(tabs)
    , m_auth(auth)
    , m_badge(badge)
    , m_updateBar(updateBar)
{
    // The page's title, its end of loading, an address opened in it and another tab.
    connect(&tabs, &TTabManager::CurrentTabChanged, this, &TSiteServices::UpdateBadge);
    connect(&tabs, &TTabManager::ActiveTitleChanged, this, &TSiteServices::UpdateBadge);
    connect(&tabs, &TTabManager::ShowAddress, this, &TSiteServices::UpdateBadge);
    // A load that ends in a background tab must not touch the badge, which belongs to the current
    // one.
    connect(&tabs, &TTabManager::PageLoadFinished, this, [this](TBrowserTab* tab) {
        if (tab == m_tabs.CurrentTab())
            UpdateBadge();
    });
    connect(&badge, &TSiteBadge::SafeClicked, this, &TSiteServices::OpenCertificationForm);
    // Queued: the bar's own click handler is still running.
    connect(&updateBar, &TPanelUpdate::CloseRequested, &window, &QWidget::close, Qt::QueuedConnection);
}

void TSiteServices::StartUpdateCheck(const QString& updateRoot)
{
    m_updateBar.StartCheck(updateRoot, OwnExecutableName());
}

void TSiteServices::UpdateBadge()
{
    if (m_tabs.IsClosing())
        return;
    TBrowserTab* tab = m_tabs.CurrentTab();
    if (!tab || tab->IsOptions()) {
        m_badge.HideBadges();
        return;
    }
    // A tab without a view yet is treated as a blank page.
    const TabView* view = tab->View();
    m_badge.Update(m_auth, view ? view->Url() : QStringLiteral("about:blank"));
}

void TSiteServices::OpenCertificationForm()
{
    if (m_tabs.IsClosing())
        return;
    // exec() runs a nested event loop in which the window, the form's parent, may delete the form.
    // The QPointer is null then, and deleting null does nothing.
    QPointer<TFormDomainAdd> form = new TFormDomainAdd(ServiceRoot(), &m_window);
    form->exec();
    delete form.data();
}
