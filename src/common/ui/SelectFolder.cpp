/*
 * Asks the installed answerer for a folder and passes the answer through WithSlash.
 */
#include "common/ui/SelectFolder.h"

#include "common/Paths.h"

#include "common/ui/Questions.h"

QString SelectFolder(QWidget* owner, const QString& initialFolder)
{
    const QString folder = UserQuestions().Folder(owner, QStringLiteral("请选择目录..."), initialFolder);
    return WithSlash(folder);
}
