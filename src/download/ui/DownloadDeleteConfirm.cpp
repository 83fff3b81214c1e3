/*
 * Asks one question in a fixed-size dialog and gives the answer in two parts: the dialog's result
 * says whether to delete the task, and DeleteFile() says whether the downloaded file goes with it.
 * Label, box and buttons are children of the dialog and die with it, so the caller must read the
 * box before the dialog is destroyed.
 */
#include "download/ui/DownloadDeleteConfirm.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

TFormDownloadDeleteConfirm::TFormDownloadDeleteConfirm(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FormDownloadDeleteConfirm"));
    setWindowTitle(QStringLiteral("下载文件删除确认"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(319, 142);

    bsSkinLabel1 = new QLabel(QStringLiteral("确定要删除选择的下载任务吗？"), this);
    bsSkinLabel1->setObjectName(QStringLiteral("bsSkinLabel1"));
    bsSkinLabel1->setGeometry(24, 22, 280, 20);

    bsSkinCheckRadioBoxDeleteFile = new QCheckBox(QStringLiteral("同时删除下载的文件"), this);
    bsSkinCheckRadioBoxDeleteFile->setObjectName(QStringLiteral("bsSkinCheckRadioBoxDeleteFile"));
    bsSkinCheckRadioBoxDeleteFile->setGeometry(24, 56, 280, 22);
    bsSkinCheckRadioBoxDeleteFile->setChecked(false);

    bsSkinButtonOK = new QPushButton(QStringLiteral("确定"), this);
    bsSkinButtonOK->setObjectName(QStringLiteral("bsSkinButtonOK"));
    bsSkinButtonOK->setGeometry(134, 100, 80, 28);
    bsSkinButtonOK->setDefault(true);
    bsSkinButtonCancel = new QPushButton(QStringLiteral("取消"), this);
    bsSkinButtonCancel->setObjectName(QStringLiteral("bsSkinButtonCancel"));
    bsSkinButtonCancel->setGeometry(224, 100, 80, 28);
    connect(bsSkinButtonOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(bsSkinButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Counts only after the dialog was accepted: cancelling doesn't reset the box, so a ticked one
// still reads true then.
bool TFormDownloadDeleteConfirm::DeleteFile() const
{
    return bsSkinCheckRadioBoxDeleteFile->isChecked();
}
