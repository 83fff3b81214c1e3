#pragma once

// Creates Chromium views without naming an engine class to the caller.

#include "browser/ui/TabView.h"

std::unique_ptr<TabView> CreateChromiumTabView(QWidget* parent, const TabViewOptions& options);
