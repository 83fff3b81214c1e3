/*
 * Turns wall-clock times into fractional day numbers and slides a two-day window over them by
 * plain addition.
 */
#include "history/HistoryPaging.h"

double LocalDays(const QDateTime& local)
{
    static const QDate epoch(1899, 12, 30);
    const QDateTime wall = local.toLocalTime();
    // 1900-01-01 at 18:00 gives 2 + 0.75 = 2.75.
    return double(epoch.daysTo(wall.date())) + double(wall.time().msecsSinceStartOfDay()) / 86400000.0;
}

THistoryWindow LastHistoryWindow(const QDateTime& now)
{
    const double days = LocalDays(now);
    return { days - 2, days };
}

THistoryWindow ShiftHistoryWindow(const THistoryWindow& window, int days)
{
    return { window.from + days, window.to + days };
}
