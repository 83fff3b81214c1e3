#include "app/BrowserStores.h"
#include "app/StartAddress.h"
#include "app/ui/Application.h"
#include "app/ui/FormMain.h"
#include "app/ui/StartupProbe.h"
#include "browser/ui/EngineRuntime.h"
#include "common/Paths.h"
#include "common/Product.h"
#include "common/StartupTrace.h"
#include "storage/Db.h"

#include <cstdio>

int main(int argc, char** argv)
{
    // Started by the engine for one of its helper processes: no window, no database.
    if (IsEngineSubprocess(argc, argv))
        return RunEngineSubprocess(argc, argv);

    TraceStartup("main");
    InitEngineRuntime(argc, argv);
    TraceStartup("engine runtime set up");
    QString error;
    if (!CheckEngineInstallation(&error)) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        return 1;
    }

    TApplication app(argc, argv);
    TraceStartup("application made");
    QCoreApplication::setApplicationName(QString::fromUtf8(ProductId));
    QCoreApplication::setApplicationVersion(QString::fromUtf8(ProductVersion));
    // The composition root: the folders, the data file and its stores are made here, once,
    // and handed to the window, which closes the stores when it goes.
    InitSharedPaths(QCoreApplication::applicationFilePath());
    ConfigureEngineProfile(AppDir);
    TraceStartup("engine profile configured");
    TBrowserStores stores(TDb::Instance(), TAppPaths { AppDir, UserDataDir });
    TraceStartup("data file and stores open");

    auto* form = new TFormMain(stores, CommandLineAddress(QCoreApplication::arguments()));
    new TStartupProbe(form);
    TraceStartup("window built");
    form->show();
    TraceStartup("window shown");
    return app.exec();
}
