/*
 * Puts the options form into each options page the tab manager creates, and saves a half-finished
 * entry when the window closes. The first part is driven by the OptionsPageCreated signal, the
 * second by an event filter on the window.
 */
#include "app/ui/OptionsPageHost.h"

#include "browser/ui/BrowserTab.h"
#include "browser/ui/TabManager.h"
#include "storage/ui/FormOption.h"

#include <QEvent>
#include <QVBoxLayout>

TOptionsPageHost::TOptionsPageHost(QWidget* window, TConfig& config, TTabManager& tabs, QString homePage)
    : QObject(window)
    , m_window(window)
    , m_config(config)
    , m_tabs(tabs)
    , m_homePage(std::move(homePage))
{
    setObjectName(QStringLiteral("OptionsPageHost"));
    connect(&tabs, &TTabManager::OptionsPageCreated, this, &TOptionsPageHost::Fill);
    window->installEventFilter(this);
}

void TOptionsPageHost::Fill(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    // The page is the form's parent, so the form is freed with its tab.
    layout->addWidget(new TFormOption(m_config, m_homePage, m_window, page));
}

// Qt calls the filter before the window sees the event. The close is only observed: the base class
// returns false, so it still reaches the window.
bool TOptionsPageHost::eventFilter(QObject* watched, QEvent* event)
{
    // Before the window's own close handling takes the tabs apart.
    if (watched == m_window && event->type() == QEvent::Close) {
        const TBrowserTab* tab = m_tabs.CurrentTab();
        // The form's instance may be missing, so it is checked before use.
        if (tab && tab->IsOptions() && TFormOption::Instance())
            TFormOption::Instance()->StoreFocusedControl();
    }
    return QObject::eventFilter(watched, event);
}
