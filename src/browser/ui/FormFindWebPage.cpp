/*
 * Collects the search text and options for a find in the page and posts them to the main window;
 * no searching happens here. Both buttons lead to PostFind, which checks the text, packs it into a
 * TFindInfo and queues it as an event. The main window is held as a plain pointer that the dialog
 * does not own, so it must outlive the dialog.
 */
#include "browser/ui/FormFindWebPage.h"

#include "browser/FindInfo.h"
#include "common/Messages.h"
#include "common/ui/MessageBox.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFormFindWebPage::TFormFindWebPage(QObject* mainWindow, QWidget* parent)
    : QDialog(parent, Qt::Tool)
    , m_mainWindow(mainWindow)
{
    setObjectName(QStringLiteral("FormFindWebPage"));
    setWindowTitle(QStringLiteral("查找"));
    // Qt deletes the dialog once a close is accepted, so it must be created with new, and a raw
    // pointer kept elsewhere would dangle afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);

    bsSkinEditText = new QLineEdit(this);
    bsSkinEditText->setObjectName(QStringLiteral("bsSkinEditText"));
    // The limit also cuts text that arrives through SetText.
    bsSkinEditText->setMaxLength(128);
    bsSkinCheckRadioBoxMatchCase = new QCheckBox(QStringLiteral("区分大小写"), this);
    bsSkinCheckRadioBoxMatchCase->setObjectName(QStringLiteral("bsSkinCheckRadioBoxMatchCase"));
    bsSkinButtonPrevious = new QPushButton(QStringLiteral("上一个"), this);
    bsSkinButtonPrevious->setObjectName(QStringLiteral("bsSkinButtonPrevious"));
    bsSkinButtonNext = new QPushButton(QStringLiteral("下一个"), this);
    bsSkinButtonNext->setObjectName(QStringLiteral("bsSkinButtonNext"));
    // Enter in the edit field presses this button and so searches forward.
    bsSkinButtonNext->setDefault(true);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("查找："), this));
    layout->addWidget(bsSkinEditText, 1);
    layout->addWidget(bsSkinCheckRadioBoxMatchCase);
    layout->addWidget(bsSkinButtonPrevious);
    layout->addWidget(bsSkinButtonNext);

    connect(bsSkinButtonPrevious, &QPushButton::clicked, this, [this] { PostFind(0); });
    connect(bsSkinButtonNext, &QPushButton::clicked, this, [this] { PostFind(1); });
}

void TFormFindWebPage::SetText(const QString& text)
{
    // Selecting everything lets the user's first keystroke replace the preset text. No search
    // starts until a button is pressed.
    bsSkinEditText->setText(text);
    bsSkinEditText->selectAll();
}

void TFormFindWebPage::PostFind(quint8 direction)
{
    // Outer blanks are dropped, so "  foo " searches for "foo" and a text of blanks alone counts
    // as empty.
    const QString text = bsSkinEditText->text().trimmed();
    if (text.isEmpty()) {
        ShowMessageBox(QStringLiteral("请输入查找的内容！"), MB_ICONINFORMATION, this);
        bsSkinEditText->setFocus();
        return;
    }
    auto find = std::make_unique<TFindInfo>();
    find->text = text.left(TFindInfo::kMaxText);
    find->matchCase = bsSkinCheckRadioBoxMatchCase->isChecked() ? 1 : 0;
    find->direction = direction;
    // The event takes over the payload, and Qt deletes the event after delivery. The call returns
    // before the main window has handled the search.
    QCoreApplication::postEvent(m_mainWindow, new PayloadEvent<TFindInfo>(WM_FIND_IN_PAGE, std::move(find)));
}

void TFormFindWebPage::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyReleaseEvent(event);
}

void TFormFindWebPage::reject()
{
    // Escape arrives as a key press first; the window closes on its release.
}

void TFormFindWebPage::closeEvent(QCloseEvent* event)
{
    QCoreApplication::postEvent(m_mainWindow, new MessageEvent(WM_STOP_FIND));
    QDialog::closeEvent(event);
}
