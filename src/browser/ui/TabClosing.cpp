/*
 * Closes tabs one at a time in two timer-driven steps. RequestClose checks the page and queues it.
 * OnTimerCloseTab1 prepares the page at the head of the queue, parking or freeing an opener's view
 * where pop-ups are involved. OnTimerCloseTab2 then destroys the tab and its page, reports the
 * closing and starts the first step again while pages are waiting. The tab info table runs
 * parallel to the page order, so RemovePage shifts it with each deletion.
 */
#include "browser/ui/TabManager.h"

#include "browser/ui/PageControl.h"
#include "browser/ui/TabStrip.h"
#include "common/Log.h"

#include <QTimer>
#include <QVBoxLayout>

#include <exception>

void TTabManager::PostClose(int pageIndex)
{
    // A close asked for while the engine is still handling an event of the page runs once
    // that event is done.
    QTimer::singleShot(0, this, [this, pageIndex] { RequestClose(pageIndex); });
}

void TTabManager::RequestClose(int pageIndex)
{
    if (m_closing)
        return;
    // The first and last pages carry hidden tabs and are refused.
    TTabSheet* page = m_pages->Page(pageIndex);
    if (!page || pageIndex < 1 || pageIndex >= m_pages->PageCount() - 1)
        return;
    m_loading.removeAll(page);
    if (pageIndex < kTabInfoCount) {
        TTabInfo& info = (*m_info)[static_cast<size_t>(pageIndex)];
        if (info.optionsMarker == 1) {
            if (TBrowserTab* tab = TabOfPage(page))
                delete tab->Options();
        }
        info = TTabInfo();
    }
    // Three pages mean the two hidden ones and this tab. The page is not queued; the signal leaves
    // the rest to its receiver.
    if (pageIndex == 1 && m_pages->PageCount() == 3) {
        Q_EMIT LastTabClosed();
        return;
    }
    if (!m_closeQueue.contains(page))
        m_closeQueue.append(page);
    m_timerCloseTab1.start();
}

bool TTabManager::OtherTabHasBrowserId(const TBrowserTab* tab, int browserId) const
{
    // A pop-up's tab stores its opener's identifier, so a match means that an opener and its
    // pop-up, or two pop-ups of one opener, are both still here.
    for (const auto& entry : m_tabs) {
        if (entry.second.get() != tab && entry.second->browserId == browserId)
            return true;
    }
    return false;
}

void TTabManager::OnTimerCloseTab1()
{
    if (m_closing)
        return;
    // Entries whose page is already gone read as null and are skipped.
    while (!m_closeQueue.isEmpty() && !m_closeQueue.first())
        m_closeQueue.removeFirst();
    if (m_closeQueue.isEmpty())
        return;
    try {
        TBrowserTab* tab = TabOfPage(m_closeQueue.first());
        TabView* view = tab ? tab->View() : nullptr;
        if (view) {
            if (view->DevTools().IsOpen())
                view->DevTools().Close();
            m_closingBrowserId = view->BrowserId();
        }
        if (tab && tab->popup) {
            bool destroyed = false;
            // The last tab with this identifier is going, so an opener parked earlier has no
            // pop-ups left and can be freed. If opener 7 was parked while two pop-ups were open,
            // closing the first keeps it and closing the second destroys it.
            if (!OtherTabHasBrowserId(tab, tab->browserId)) {
                for (auto it = m_parked.begin(); it != m_parked.end(); ++it) {
                    if ((*it)->BrowserId() == tab->browserId) {
                        m_parked.erase(it);
                        destroyed = true;
                        break;
                    }
                }
            }
            if (!destroyed && view && view->IsPopup())
                tab->closing = true;
        } else if (view && OtherTabHasBrowserId(tab, tab->browserId)) {
            // Its pop-ups are still open: keep the opener alive on the parking page.
            view->Widget()->hide();
            // Moving the widget to page 0 takes it out of the page about to be deleted, which
            // would otherwise destroy it as a child.
            m_pages->Page(0)->Layout()->addWidget(view->Widget());
            m_parked.push_back(tab->TakeView(tab->Engine()));
        }
    } catch (const std::exception& error) {
        WriteLog(QStringLiteral("Exception: ") + QString::fromLocal8Bit(error.what()));
        // The page is still at the head of the queue, so the first step runs again for it.
        m_timerCloseTab1.start();
        return;
    }
    m_timerCloseTab2.start();
}

void TTabManager::OnTimerCloseTab2()
{
    if (m_closing)
        return;
    while (!m_closeQueue.isEmpty() && !m_closeQueue.first())
        m_closeQueue.removeFirst();
    if (m_closeQueue.isEmpty())
        return;
    // Caption, address and the queued visit must be dealt with before the tab and page are
    // destroyed below.
    TTabSheet* page = m_closeQueue.first();
    const int index = m_pages->IndexOf(page);
    const QString caption = page->Caption;
    QString address;
    if (TBrowserTab* tab = TabOfPage(page)) {
        FlushQueuedVisit(*tab);
        if (TabView* view = tab->View()) {
            address = view->Url();
        } else {
            // A parked view has left its tab, so its address is looked up by identifier among the
            // parked ones.
            for (const auto& parked : m_parked) {
                if (parked->BrowserId() == tab->browserId)
                    address = parked->Url();
            }
        }
        // The tab goes before its page because its views own widgets inside that page.
        m_tabs.erase(page->Tag);
    }
    // Reached when several tabs were queued together: with two tabs there are four pages, so
    // RequestClose lets both through, and the second finds itself alone here.
    const bool lastTab = VisibleTabCount() <= 1;
    if (lastTab) {
        // Every other tab went first: this one closes the window, as the last tab does.
        m_closeQueue.clear();
        Q_EMIT LastTabClosed();
        return;
    }
    RemovePage(index);
    // The removed tab was the rightmost, and its index now belongs to the hidden last page. With
    // four pages, closing 2 leaves three, so page 1 is selected.
    if (index > 0 && m_pages->PageCount() == index + 1)
        m_pages->SetActivePageIndex(index - 1);
    m_closeQueue.removeFirst();

    Q_EMIT TabClosed(caption, address);
    // DeletePage emits Change only if the active page went, so the page change handling is called
    // directly.
    OnPageChange();
    if (!m_closeQueue.isEmpty())
        m_timerCloseTab1.start();
}

void TTabManager::RemovePage(int index)
{
    if (index < 0)
        return;
    // Must come before DeletePage, because the shift relies on a page count that still includes
    // the removed page.
    ShiftTabInfos(index);
    m_pages->DeletePage(index);
    UpdateTabWidths();
}

void TTabManager::ShiftTabInfos(int removedIndex)
{
    const int count = qMin(m_pages->PageCount(), kTabInfoCount);
    // With five pages and page 2 removed, records 3 and 4 move to 2 and 3, and record 4 is
    // blanked. A positive pageIndex is renumbered to the new position; zero stays zero.
    for (int i = removedIndex; i + 1 < count; ++i) {
        (*m_info)[static_cast<size_t>(i)] = (*m_info)[static_cast<size_t>(i + 1)];
        if ((*m_info)[static_cast<size_t>(i)].pageIndex > 0)
            (*m_info)[static_cast<size_t>(i)].pageIndex = i;
    }
    if (count > 0)
        (*m_info)[static_cast<size_t>(count - 1)] = TTabInfo();
}

void TTabManager::ReleaseAll()
{
    BeginShutdown();
    m_loading.clear();
    // Views go before their pages: each view owns its widget.
    for (auto& entry : m_tabs)
        entry.second->ReleaseViews();
    m_tabs.clear();
    m_pendingPopups.clear();
    // Parked openers go last, after the tabs' views, including those of their pop-ups.
    m_parked.clear();
}
