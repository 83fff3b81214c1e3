#pragma once

#include "history/History.h"

#include <QHash>

#include <optional>

// The main window's walk back through closed pages (Ctrl+Shift+T): a snapshot of
// ListClosed taken at the last tab close, or at the first use, and a counter into it.
class TClosedTabs {
public:
    explicit TClosedTabs(THistory& history);

    // After a tab's closed row is written: a fresh snapshot, starting again at its newest.
    // Stored times have whole seconds, so pages closed within one second tie; the
    // addresses closed in this run put such ties in the order they were closed.
    void Refresh(const QString& closedAddress);
    void Refresh();
    // The address to reopen next, or nothing when the walk is over. An address may be
    // empty (a closed tab that showed no web page).
    std::optional<QString> Next();

private:
    THistory& m_history;
    std::optional<THistoryList> m_closed;
    int m_counter = 0;
    QHash<QString, quint64> m_closedInRun;
    quint64 m_closeCount = 0;
};
