/*
 * Shows the address, name, size and folder of a new download and turns name and folder into one
 * target path. The fields start out empty and are public: the caller fills them before showing the
 * dialog, because the name row is laid out from the size text at that moment. The download button
 * cleans and checks the input, and only when both parts are there does it store the path and
 * accept. An event filter on the three edits adds their copy and select-all keys.
 */
#include "download/ui/DownloadSave.h"

#include "common/ui/MessageBox.h"
#include "common/ui/SelectFolder.h"
#include "download/DownloadFolder.h"
#include "download/SafeFileName.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace {

// The label spans x 16 to 78, just short of the edits, which begin at 80.
QLabel* FieldLabel(const QString& text, int y, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(16, y, 62, 22);
    return label;
}

} // namespace

TFormDownloadSave::TFormDownloadSave(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FormDownloadSave"));
    setWindowTitle(QStringLiteral("新建下载任务"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(452, 164);

    QLabel* urlLabel = FieldLabel(QStringLiteral("网址："), 16, this);
    bsSkinEditUrl = new QLineEdit(this);
    bsSkinEditUrl->setObjectName(QStringLiteral("bsSkinEditUrl"));
    bsSkinEditUrl->setGeometry(80, 16, 356, 22);
    bsSkinEditUrl->setReadOnly(true);

    QLabel* fileNameLabel = FieldLabel(QStringLiteral("文件名："), 48, this);
    bsSkinEditFileName = new QLineEdit(this);
    bsSkinEditFileName->setObjectName(QStringLiteral("bsSkinEditFileName"));
    bsSkinEditFileName->setGeometry(80, 48, 280, 22);
    bsSkinLabelFileSize = new QLabel(this);
    bsSkinLabelFileSize->setObjectName(QStringLiteral("bsSkinLabelFileSize"));
    bsSkinLabelFileSize->setGeometry(366, 48, 70, 22);

    QLabel* savePathLabel = FieldLabel(QStringLiteral("下载到："), 80, this);
    bsSkinEditSavePath = new QLineEdit(this);
    bsSkinEditSavePath->setObjectName(QStringLiteral("bsSkinEditSavePath"));
    bsSkinEditSavePath->setGeometry(80, 80, 290, 22);
    bsSkinEditSavePath->setReadOnly(true);
    bsSkinButtonSavePath = new QPushButton(QStringLiteral("浏览"), this);
    bsSkinButtonSavePath->setObjectName(QStringLiteral("bsSkinButtonSavePath"));
    bsSkinButtonSavePath->setGeometry(376, 79, 60, 24);
    // Push buttons in a dialog are auto-default and take over Enter while they have the focus.
    // Turned off here and on the cancel button, it leaves Enter to the download button.
    bsSkinButtonSavePath->setAutoDefault(false);

    bsSkinButtonDownload = new QPushButton(QStringLiteral("下载"), this);
    bsSkinButtonDownload->setObjectName(QStringLiteral("bsSkinButtonDownload"));
    bsSkinButtonDownload->setGeometry(276, 124, 75, 26);
    bsSkinButtonDownload->setDefault(true);
    bsSkinButtonCancel = new QPushButton(QStringLiteral("取消"), this);
    bsSkinButtonCancel->setObjectName(QStringLiteral("bsSkinButtonCancel"));
    bsSkinButtonCancel->setGeometry(361, 124, 75, 26);
    bsSkinButtonCancel->setAutoDefault(false);

    // The labels name their fields for screen readers and give them their mnemonic.
    urlLabel->setBuddy(bsSkinEditUrl);
    fileNameLabel->setBuddy(bsSkinEditFileName);
    savePathLabel->setBuddy(bsSkinEditSavePath);

    connect(bsSkinButtonSavePath, &QPushButton::clicked, this, &TFormDownloadSave::bsSkinButtonSavePathClick);
    connect(bsSkinButtonDownload, &QPushButton::clicked, this, &TFormDownloadSave::bsSkinButtonDownloadClick);
    connect(bsSkinButtonCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The filter sees each event before the edit does, so one handler in the dialog serves all
    // three without a subclass.
    for (QLineEdit* edit : { bsSkinEditUrl, bsSkinEditFileName, bsSkinEditSavePath })
        edit->installEventFilter(this);
}

// Spontaneous show events come from the window system, for instance when a minimized window is
// restored. Skipping them keeps the dialog from jumping back to the screen's centre.
void TFormDownloadSave::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TFormDownloadSave::FormShow()
{
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // The size label ends where the address edit ends; the name edit takes the rest.
    bsSkinLabelFileSize->adjustSize();
    // Must be read after adjustSize(), which fits the label to its text. With a label 60 wide, the
    // address edit ends at 80 + 356 = 436, the label starts at 376, and the name edit gets 376 -
    // 80 - 6 = 290, leaving a gap of 6.
    const int labelWidth = bsSkinLabelFileSize->width();
    const int labelLeft = bsSkinEditUrl->x() + bsSkinEditUrl->width() - labelWidth;
    bsSkinLabelFileSize->move(labelLeft, bsSkinLabelFileSize->y());
    bsSkinLabelFileSize->setFixedHeight(bsSkinEditFileName->height());
    bsSkinEditFileName->resize(labelLeft - bsSkinEditUrl->x() - 6, bsSkinEditFileName->height());
}

// An empty answer leaves the folder as it was.
void TFormDownloadSave::bsSkinButtonSavePathClick()
{
    const QString folder = SelectFolder(this, bsSkinEditSavePath->text());
    if (!folder.isEmpty())
        bsSkinEditSavePath->setText(folder);
}

void TFormDownloadSave::bsSkinButtonDownloadClick()
{
    // Only a plain name may be joined to the folder: no folder parts, no "..".
    const QString name = SafeFileName(bsSkinEditFileName->text().trimmed());
    // The cleaned name goes back into the edit, so the user sees the one that will be used. The
    // empty check comes after the cleaning and so also catches a name of which nothing was left.
    bsSkinEditFileName->setText(name);
    if (name.isEmpty()) {
        ShowMessageBox(QStringLiteral("请输入文件名！"), 0, this);
        bsSkinEditFileName->setFocus();
        return;
    }
    const QString folder = bsSkinEditSavePath->text().trimmed();
    bsSkinEditSavePath->setText(folder);
    if (folder.isEmpty()) {
        ShowMessageBox(QStringLiteral("请选择下载地址！"), 0, this);
        bsSkinEditSavePath->setFocus();
        return;
    }
    // Set before accept(), which ends the dialog and lets the caller read FullPath(). Neither a
    // failed check nor a cancel touches it.
    m_fullPath = DownloadTargetPath(folder, name);
    accept();
}

bool TFormDownloadSave::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyRelease) {
        if (auto* edit = qobject_cast<QLineEdit*>(watched))
            return FormKeyUp(edit, static_cast<QKeyEvent*>(event));
    }
    return QDialog::eventFilter(watched, event);
}

// Runs when the letter is released, and Ctrl must still be down at that moment. Ctrl+C takes the
// whole text, whatever is selected, and replaces what the edit itself copied on the key press.
// True means the release is used up and doesn't reach the edit.
bool TFormDownloadSave::FormKeyUp(QLineEdit* edit, QKeyEvent* event)
{
    if (!(event->modifiers() & Qt::ControlModifier))
        return false;
    if (event->key() == Qt::Key_C) {
        QApplication::clipboard()->setText(edit->text());
        return true;
    }
    if (event->key() == Qt::Key_A) {
        edit->selectAll();
        return true;
    }
    return false;
}
