#include "browser/ui/BrowserTab.h"

QWidget* TBrowserTab::ShownWidget() const
{
    if (kind == TabKindOptions)
        return options.data();
    if (TabView* view = View())
        return view->Widget();
    return nullptr;
}
