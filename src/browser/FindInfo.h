#pragma once

#include <QString>

// The find record posted with WM_FIND_IN_PAGE and remembered as the last find.
struct TFindInfo {
    QString text; // at most kMaxText characters
    quint8 matchCase = 0;
    quint8 direction = 1; // 1 next (forward), 0 previous

    static constexpr int kMaxText = 260;
};
