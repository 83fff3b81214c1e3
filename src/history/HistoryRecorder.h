#pragma once

#include <QString>

#include <memory>
#include <optional>

class THistory;
class TClosedTabs;

// What the tabs report of the pages they show, written to history: visits, closed tabs, and
// the walk back through closed tabs (Ctrl+Shift+T).
class THistoryRecorder {
public:
    explicit THistoryRecorder(THistory& history);
    ~THistoryRecorder();

    void Visited(const QString& title, const QString& address);
    void TabClosed(const QString& caption, const QString& address);
    // The address of the next closed tab to reopen, or nothing when the walk is over.
    std::optional<QString> NextClosed();

private:
    THistory& m_history;
    std::unique_ptr<TClosedTabs> m_closedTabs;
};
