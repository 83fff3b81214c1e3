#include "browser/chromium/ChromiumFactory.h"
#include "browser/ie/IeFactory.h"
#include "browser/ui/TabView.h"

std::unique_ptr<TabView> CreateTabView(EngineKind engine, QWidget* parent, const TabViewOptions& options)
{
    switch (engine) {
    case EngineKind::Chromium:
        return CreateChromiumTabView(parent, options);
    case EngineKind::Ie:
        return CreateIeTabView(parent, options);
    }
    return nullptr;
}
