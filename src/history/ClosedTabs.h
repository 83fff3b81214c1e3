#pragma once

#include "history/History.h"

#include <optional>

// The main window's walk back through closed pages (Ctrl+Shift+T): a snapshot of
// ListClosed taken at the last tab close, or at the first use, and a counter into it.
class TClosedTabs {
public:
    explicit TClosedTabs(THistory& history);

    // After a tab's closed row is written: a fresh snapshot, starting again at its newest.
    void Refresh();
    // The address to reopen next, or nothing when the walk is over. An address may be
    // empty (a closed tab that showed no web page).
    std::optional<QString> Next();

private:
    THistory& m_history;
    std::optional<THistoryList> m_closed;
    int m_counter = 0;
};
