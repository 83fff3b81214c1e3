/*
 * Runs the uninstall form on one folder and returns the removal's result as the exit code; in
 * silent mode the form stays hidden and starts by itself.
 */
#include "common/Paths.h"
#include "setup/InstallFolder.h"
#include "uninstall/Uninstaller.h"
#include "uninstall/ui/FormUninstall.h"

#include <QApplication>

// UnInstall [s] [folder]: removes the installation in its own folder (or the one given).
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    InitSharedPaths(QCoreApplication::applicationFilePath());
    const TUninstallArguments arguments = ParseUninstallArguments(app.arguments().mid(1));
    const QString folder = arguments.Folder.isEmpty() ? AppDir : NormalInstallFolder(arguments.Folder);
    TFormUninstall form(folder, arguments.Silent);
    if (!arguments.Silent)
        form.show();
    QObject::connect(&form, &TFormUninstall::RemovalFinished, &app, [&app](int result) { app.exit(result); });
    const int code = app.exec();
    // Closing the last window can also end the loop, with code 0, so a finished form's own result
    // is preferred.
    return form.CurrentState() == TFormUninstall::Finished ? form.ResultCode() : code;
}
