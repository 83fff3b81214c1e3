/*
 * Builds an IE view and returns it as a plain TabView.
 */
#include "browser/ie/IeFactory.h"

#include "browser/ie/IeTabView.h"

std::unique_ptr<TabView> CreateIeTabView(QWidget* parent, const TabViewOptions& options)
{
    return std::make_unique<IeTabView>(parent, options);
}
