/*
 * Turns what the tabs report into rows of the shared THistory, and keeps a walk over closed tabs
 * on the same store, refreshed at each close.
 */
#include "history/HistoryRecorder.h"

#include "history/ClosedTabs.h"
#include "history/History.h"

namespace {

// Stored columns take no NULL: an unknown text is an empty one.
QString NotNull(const QString& text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

} // namespace

THistoryRecorder::THistoryRecorder(THistory& history)
    : m_history(history)
    , m_closedTabs(std::make_unique<TClosedTabs>(history))
{
}

// Defined here because deleting the unique_ptr's target needs the complete TClosedTabs, which the
// header only declares.
THistoryRecorder::~THistoryRecorder() = default;

void THistoryRecorder::Visited(const QString& title, const QString& address)
{
    THistoryInfo visit;
    visit.site_name = NotNull(title);
    visit.site_url = NotNull(address);
    m_history.AddVisit(visit);
}

void THistoryRecorder::TabClosed(const QString& caption, const QString& address)
{
    THistoryInfo visit;
    visit.site_name = NotNull(caption);
    visit.site_url = NotNull(address);
    visit.isclose = true;
    m_history.AddVisit(visit);
    // Comes after AddVisit, so the refresh follows the write of the closed row.
    m_closedTabs->Refresh(NotNull(address));
}

std::optional<QString> THistoryRecorder::NextClosed()
{
    return m_closedTabs->Next();
}
