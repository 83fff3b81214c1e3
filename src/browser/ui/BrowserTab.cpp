#include "browser/ui/BrowserTab.h"

#include <QWidget>

QWidget* TBrowserTab::ShownWidget() const
{
    if (kind == TabKindOptions)
        return options.data();
    if (TabView* view = View())
        return view->Widget();
    return nullptr;
}
