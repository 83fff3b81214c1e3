/*
 * Creates Chromium tab views, first configuring the engine profile with the program's folder,
 * ending in a slash, if that is still undone.
 */
#include "browser/chromium/ChromiumFactory.h"

#include "browser/chromium/ChromiumTabView.h"
#include "browser/ui/EngineRuntime.h"

#include <QCoreApplication>

std::unique_ptr<TabView> CreateChromiumTabView(QWidget* parent, const TabViewOptions& options)
{
    if (!EngineProfileConfigured())
        ConfigureEngineProfile(QCoreApplication::applicationDirPath() + "/");
    return std::make_unique<ChromiumTabView>(parent, options);
}
