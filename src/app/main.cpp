#include "app/StartAddress.h"
#include "app/ui/Application.h"
#include "app/ui/FormMain.h"
#include "app/ui/StartupProbe.h"
#include "browser/chromium/EngineRuntime.h"
#include "common/Paths.h"
#include "common/Product.h"
#include "storage/Db.h"

#include <cstdio>

int main(int argc, char** argv)
{
    // Started by the engine for one of its helper processes: no window, no database.
    if (IsEngineSubprocess(argc, argv))
        return RunEngineSubprocess(argc, argv);

    InitEngineRuntime(argc, argv);
    QString error;
    if (!CheckEngineInstallation(&error)) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        return 1;
    }

    TApplication app(argc, argv);
    QCoreApplication::setApplicationName(QString::fromUtf8(ProductId));
    QCoreApplication::setApplicationVersion(QString::fromUtf8(ProductVersion));
    InitSharedPaths(QCoreApplication::applicationFilePath());
    ConfigureEngineProfile(AppDir);
    TDb::Instance();

    auto* form = new TFormMain(CommandLineAddress(QCoreApplication::arguments()));
    new TStartupProbe(form);
    form->show();
    return app.exec();
}
