/*
 * Checks that SelectFolder gives the chosen folder with a closing slash and an empty string on
 * cancel, each answer being set before the call that uses it.
 */
#include "common/ui/SelectFolder.h"

#include "support/ui/Answers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace {

TEST(SelectFolder, ChosenFolderEndsWithSlashAndCancelIsEmpty)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.path() + "/pick");
    Answers().ExpectFolder(dir.path() + "/pick");
    EXPECT_EQ(SelectFolder(nullptr, dir.path()).toStdString(), (dir.path() + "/pick/").toStdString());
    Answers().ExpectFolder(QString());
    EXPECT_EQ(SelectFolder(nullptr, dir.path()), "");
}

} // namespace
