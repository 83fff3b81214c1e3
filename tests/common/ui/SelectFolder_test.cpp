#include "common/ui/SelectFolder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Answers the next folder dialog once it shows.
void AnswerFolderDialog(const QString& folder, bool accept)
{
    QTimer::singleShot(100, [folder, accept] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QFileDialog*>(w); dialog && dialog->isVisible()) {
                EXPECT_EQ(dialog->windowTitle(), QStringLiteral("请选择目录..."));
                if (!accept) {
                    dialog->reject();
                    return;
                }
                dialog->setDirectory(folder);
                static_cast<QDialog*>(dialog)->accept();
                return;
            }
        }
        AnswerFolderDialog(folder, accept);
    });
}

TEST(SelectFolder, ChosenFolderEndsWithSlashAndCancelIsEmpty)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.path() + "/pick");
    AnswerFolderDialog(dir.path() + "/pick", true);
    EXPECT_EQ(SelectFolder(nullptr, dir.path()).toStdString(), (dir.path() + "/pick/").toStdString());
    AnswerFolderDialog(dir.path(), false);
    EXPECT_EQ(SelectFolder(nullptr, dir.path()), "");
}

} // namespace
