#pragma once

// Creates IE views without naming an engine class to the caller.

#include "browser/ui/TabView.h"

std::unique_ptr<TabView> CreateIeTabView(QWidget* parent, const TabViewOptions& options);
