/*
 * Picks the engine adapter that builds a tab's view or an engine's stores, so that callers need
 * neither engine's own headers.
 */
#include "browser/chromium/ChromiumFactory.h"
#include "browser/chromium/ChromiumStores.h"
#include "browser/ie/IeFactory.h"
#include "browser/ie/IeStores.h"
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

std::unique_ptr<TEngineStores> CreateEngineStores(EngineKind engine)
{
    // Chromium is the fallback here, while CreateTabView returns null for an unlisted value.
    return engine == EngineKind::Ie ? CreateIeStores() : CreateChromiumStores();
}
