#include "history/ClosedTabs.h"

TClosedTabs::TClosedTabs(THistory& history)
    : m_history(history)
{
}

void TClosedTabs::Refresh()
{
    m_closed = m_history.ListClosed();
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
