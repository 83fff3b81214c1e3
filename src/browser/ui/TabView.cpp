#include "browser/ui/TabView.h"

#include <atomic>

int TabView::NextBrowserId()
{
    static std::atomic<int> next{1};
    return next++;
}
