#include "common/ui/SelectFolder.h"

#include "common/Paths.h"

#include <QFileDialog>

QString SelectFolder(QWidget* owner, const QString& initialFolder)
{
    const QString folder = QFileDialog::getExistingDirectory(owner, QStringLiteral("请选择目录..."), initialFolder,
                                                             QFileDialog::ShowDirsOnly);
    return WithSlash(folder);
}
