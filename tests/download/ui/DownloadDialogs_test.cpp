/*
 * Drives the two small download dialogs through their own widgets. The save dialog cleans the name
 * and trims the folder when its download button is clicked, then either shows a message and stays
 * open or closes with a full path to read. The delete dialog is run modally and keeps its tick box
 * answer readable after it closes. Answers to modal boxes are set up beforehand, because the call
 * that opens the box does not return until it is closed.
 */
#include "download/ui/DownloadDeleteConfirm.h"
#include "download/ui/DownloadSave.h"

#include "support/ui/ModalAnswer.h"

#include <QCheckBox>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

struct DownloadClickCase {
    const char* name;
    const char* fileName;
    const char* folder;
    const char* message;  // the box expected, "" when the dialog closes with OK
    const char* fullPath; // when it closes
    const char* fileNameAfter;
    const char* folderAfter;
};

class DownloadClick : public ::testing::TestWithParam<DownloadClickCase> {};

TEST_P(DownloadClick, ChecksTrimsAndJoins)
{
    const DownloadClickCase& c = GetParam();
    TFormDownloadSave dialog;
    dialog.bsSkinEditUrl->setText("http://127.0.0.1/x");
    dialog.bsSkinEditFileName->setText(QString::fromUtf8(c.fileName));
    dialog.bsSkinEditSavePath->setText(QString::fromUtf8(c.folder));
    dialog.show();

    QString shown;
    const bool expectBox = *c.message != '\0';
    // Set up before the click, since the box runs inside it and its text must be in shown by the
    // time click() returns.
    if (expectBox)
        AnswerMessageBox(QStringLiteral("确定"), &shown);
    dialog.bsSkinButtonDownload->click();

    EXPECT_EQ(dialog.bsSkinEditFileName->text(), QString::fromUtf8(c.fileNameAfter));
    EXPECT_EQ(dialog.bsSkinEditSavePath->text(), QString::fromUtf8(c.folderAfter));
    if (expectBox) {
        EXPECT_EQ(shown, QString::fromUtf8(c.message));
        EXPECT_TRUE(dialog.isVisible());
        // QDialog::Rejected is 0 as well, so the visible window is what proves that the dialog was
        // not closed.
        EXPECT_EQ(dialog.result(), 0);
        // Focus goes to the field to be corrected: the name for the name message, the folder for
        // the other one.
        QLineEdit* focused = QString::fromUtf8(c.message) == QStringLiteral("请输入文件名！")
            ? dialog.bsSkinEditFileName
            : dialog.bsSkinEditSavePath;
        EXPECT_EQ(dialog.focusWidget(), focused);
    } else {
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.FullPath(), QString::fromUtf8(c.fullPath));
    }
}

// An offered name is reduced before it is checked: "../../.bashrc" loses its folders, then its dot
// becomes "_", while ".." leaves nothing and brings up the name message. With both fields empty
// the name is reported first.
INSTANTIATE_TEST_SUITE_P(Cases, DownloadClick,
    ::testing::Values(
        DownloadClickCase { "BlankName", "   ", "/dl/", "请输入文件名！", "", "", "/dl/" },
        DownloadClickCase { "EmptyFolder", "a.zip", "  ", "请选择下载地址！", "", "a.zip", "" },
        DownloadClickCase { "NameCheckedFirst", "", "", "请输入文件名！", "", "", "" },
        DownloadClickCase { "Trimmed", "  报告 1.pdf ", " /home/u/下载/ ", "", "/home/u/下载/报告 1.pdf", "报告 1.pdf",
            "/home/u/下载/" },
        // The leading dot goes too: a download never names a hidden start-up file.
        DownloadClickCase { "FolderPartsDropped", "../../.bashrc", "/dl/", "", "/dl/_bashrc", "_bashrc", "/dl/" },
        DownloadClickCase { "OnlyDots", "..", "/dl/", "请输入文件名！", "", "", "/dl/" }),
    [](const ::testing::TestParamInfo<DownloadClickCase>& info) { return std::string(info.param.name); });

TEST(DownloadSaveDialog, FormAndSizeLabelPlacement)
{
    TFormDownloadSave dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("新建下载任务"));
    EXPECT_EQ(dialog.size(), QSize(452, 164));
    EXPECT_TRUE(dialog.bsSkinEditUrl->isReadOnly());
    EXPECT_TRUE(dialog.bsSkinEditSavePath->isReadOnly());
    EXPECT_FALSE(dialog.bsSkinEditFileName->isReadOnly());
    EXPECT_EQ(dialog.bsSkinButtonSavePath->text(), QStringLiteral("浏览"));
    EXPECT_EQ(dialog.bsSkinButtonDownload->text(), QStringLiteral("下载"));
    EXPECT_TRUE(dialog.bsSkinButtonDownload->isDefault());
    EXPECT_EQ(dialog.bsSkinButtonCancel->text(), QStringLiteral("取消"));

    // Set before show(), so that the positions read below belong to a label with this text in it.
    dialog.bsSkinLabelFileSize->setText(QStringLiteral("1024.00K"));
    dialog.show();
    const QLabel* size = dialog.bsSkinLabelFileSize;
    const QLineEdit* url = dialog.bsSkinEditUrl;
    EXPECT_EQ(size->x() + size->width(), url->x() + url->width());
    EXPECT_EQ(size->y(), dialog.bsSkinEditFileName->y());
    // The name field gives way to the size label and stops 6 pixels short of it, counted from the
    // address field's left.
    EXPECT_EQ(dialog.bsSkinEditFileName->width(), size->x() - url->x() - 6);
    EXPECT_GT(dialog.bsSkinEditFileName->width(), 200);

    dialog.bsSkinButtonCancel->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST(DownloadSaveDialog, CtrlCCopiesTheWholeTextAndCtrlASelectsIt)
{
    TFormDownloadSave dialog;
    dialog.show();
    for (QLineEdit* edit : { dialog.bsSkinEditUrl, dialog.bsSkinEditFileName, dialog.bsSkinEditSavePath }) {
        edit->setText(QStringLiteral("文本 ") + edit->objectName());
        // Two characters are selected on purpose: a plain copy would put those two on the
        // clipboard, not the whole text.
        edit->setSelection(0, 2);
        // Key releases are sent, because QLineEdit does its own copy and select-all on the press;
        // the effect checked here is not QLineEdit's own.
        QKeyEvent copy(QEvent::KeyRelease, Qt::Key_C, Qt::ControlModifier);
        QApplication::sendEvent(edit, &copy);
        EXPECT_EQ(QApplication::clipboard()->text(), edit->text());

        edit->deselect();
        QKeyEvent all(QEvent::KeyRelease, Qt::Key_A, Qt::ControlModifier);
        QApplication::sendEvent(edit, &all);
        EXPECT_EQ(edit->selectedText(), edit->text());
    }
}

TEST(DeleteConfirmDialog, TextsAndUntickedBox)
{
    TFormDownloadDeleteConfirm dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("下载文件删除确认"));
    EXPECT_EQ(dialog.size(), QSize(319, 142));
    EXPECT_EQ(dialog.bsSkinLabel1->text(), QStringLiteral("确定要删除选择的下载任务吗？"));
    EXPECT_EQ(dialog.bsSkinCheckRadioBoxDeleteFile->text(), QStringLiteral("同时删除下载的文件"));
    EXPECT_FALSE(dialog.DeleteFile());
    EXPECT_TRUE(dialog.bsSkinButtonOK->isDefault());
    EXPECT_EQ(dialog.bsSkinButtonOK->text(), QStringLiteral("确定"));
    EXPECT_EQ(dialog.bsSkinButtonCancel->text(), QStringLiteral("取消"));

    AnswerNextModal<TFormDownloadDeleteConfirm>([](TFormDownloadDeleteConfirm* d) {
        d->bsSkinCheckRadioBoxDeleteFile->setChecked(true);
        d->bsSkinButtonOK->click();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    // The dialog object outlives exec(), so the tick can still be read after it has closed.
    EXPECT_TRUE(dialog.DeleteFile());
}

} // namespace
