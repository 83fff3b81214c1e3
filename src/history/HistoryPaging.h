#pragma once

#include <QDateTime>

// The time window of one page of the history manager: two local date-times, as days since
// 1899-12-30 with the time of day as the fraction (read off the wall clock). Paging moves
// both ends by whole days, so a page across a daylight-saving change spans 47 or 49 real
// hours and its ends stay at the same wall-clock time.
struct THistoryWindow {
    double from = 0;
    double to = 0;

    bool IsSet() const { return from != 0 || to != 0; }
};

// The wall-clock fields of a date-time as local days.
double LocalDays(const QDateTime& local);
// [now - 2 days, now].
THistoryWindow LastHistoryWindow(const QDateTime& now);
// Both ends moved by the days (negative: into the past).
THistoryWindow ShiftHistoryWindow(const THistoryWindow& window, int days);
