#include "common/Paths.h"
#include "setup/SetupArguments.h"
#include "setup/ui/FormInstall.h"

#include <QApplication>
#include <QLocale>

// Setup [s] [folder]: installs the browser carried at the end of this program file.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    InitSharedPaths(QCoreApplication::applicationFilePath());
    const TSetupArguments arguments = ParseSetupArguments(app.arguments().mid(1));
    TFormInstall form(arguments, QCoreApplication::applicationFilePath());
    if (!arguments.Silent)
        form.show();
    // The window is never shown in silent mode, so its closing is not the last one's.
    QObject::connect(&form, &TFormInstall::InstallFinished, &app, [&app](bool ok) { app.exit(ok ? 0 : 1); });
    const int code = app.exec();
    return form.CurrentState() == TFormInstall::Finished ? (form.Succeeded() ? 0 : 1) : code;
}
