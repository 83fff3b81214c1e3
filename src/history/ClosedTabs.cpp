/*
 * Hands out closed addresses one by one from a sorted snapshot; each refresh replaces the snapshot
 * and restarts the walk.
 */
#include "history/ClosedTabs.h"

#include <algorithm>

TClosedTabs::TClosedTabs(THistory& history)
    : m_history(history)
{
}

void TClosedTabs::Refresh(const QString& closedAddress)
{
    m_closedInRun.insert(closedAddress, ++m_closeCount);
    Refresh();
}

void TClosedTabs::Refresh()
{
    THistoryList rows = m_history.ListClosed();
    std::stable_sort(rows.begin(), rows.end(), [this](const THistoryInfo& a, const THistoryInfo& b) {
        if (a.create_time != b.create_time)
            return a.create_time > b.create_time;
        // The later close wins: counts 5 and 3 put 5 first. Addresses not closed in this run give
        // 0 and come last in the tie.
        return m_closedInRun.value(a.site_url) > m_closedInRun.value(b.site_url);
    });
    m_closed = std::move(rows);
    m_counter = 0;
}

std::optional<QString> TClosedTabs::Next()
{
    if (m_counter >= THistory::kClosedLimit)
        return std::nullopt;
    if (!m_closed)
        Refresh();
    if (m_counter >= m_closed->size())
        return std::nullopt;
    return m_closed->at(m_counter++).site_url;
}
