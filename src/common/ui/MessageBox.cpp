/*
 * Turns Windows-style flags into a Qt message box and the pressed button back into a Windows
 * result code. ShowMessageBox only forwards to the installed answerer; the desktop answerer calls
 * ShowMessageBoxDialog, which applies the icon rule, builds the box and blocks until it closes.
 * Ordinary callers need ShowMessageBox, because calling the dialog directly bypasses an installed
 * answerer.
 */
#include "common/ui/MessageBox.h"

#include "common/Product.h"
#include "common/ui/Questions.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

unsigned EffectiveMessageBoxFlags(unsigned flags)
{
    if (flags == 0)
        return flags | MB_ICONINFORMATION;
    // Only a bare button set gains an icon: MB_YESNO (4) becomes 0x24, while MB_YESNO with
    // MB_DEFBUTTON2 (0x104) passes unchanged and shows none.
    if (flags >= 1 && flags <= 5)
        return flags | MB_ICONQUESTION;
    return flags;
}

int ShowMessageBox(const QString& text, unsigned flags, QWidget* parent)
{
    return UserQuestions().Message(text, flags, parent);
}

int ShowMessageBoxDialog(const QString& text, unsigned flags, QWidget* parent)
{
    flags = EffectiveMessageBoxFlags(flags);
    QMessageBox box(parent ? parent : QApplication::activeWindow());
    box.setWindowTitle(QString::fromUtf8(ProductDisplayName));
    // Texts carry file names and addresses; Qt would otherwise guess rich text.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setWindowModality(Qt::ApplicationModal);
    switch (flags & 0xF0) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    struct Button {
        QString caption;
        int code;
        QMessageBox::ButtonRole role;
    };
    const Button ok { QStringLiteral("确定"), IDOK, QMessageBox::AcceptRole };
    const Button cancel { QStringLiteral("取消"), IDCANCEL, QMessageBox::RejectRole };
    const Button abort { QStringLiteral("中止"), IDABORT, QMessageBox::RejectRole };
    const Button retry { QStringLiteral("重试"), IDRETRY, QMessageBox::AcceptRole };
    const Button ignore { QStringLiteral("忽略"), IDIGNORE, QMessageBox::AcceptRole };
    const Button yes { QStringLiteral("是"), IDYES, QMessageBox::YesRole };
    const Button no { QStringLiteral("否"), IDNO, QMessageBox::NoRole };
    QList<Button> buttons;
    switch (flags & 0x0F) {
    case MB_OKCANCEL: buttons = { ok, cancel }; break;
    case MB_ABORTRETRYIGNORE: buttons = { abort, retry, ignore }; break;
    case MB_YESNOCANCEL: buttons = { yes, no, cancel }; break;
    case MB_YESNO: buttons = { yes, no }; break;
    case MB_RETRYCANCEL: buttons = { retry, cancel }; break;
    default: buttons = { ok }; break;
    }
    // For custom buttons the value of exec() is no Windows code, so the answer is found through
    // the clicked button.
    QHash<QAbstractButton*, int> codes;
    QList<QPushButton*> added;
    for (const Button& b : buttons) {
        added << box.addButton(b.caption, b.role);
        codes.insert(added.last(), b.code);
    }
    // A lone OK button has no second one to make the default, so the flag is ignored there.
    if ((flags & MB_DEFBUTTON2) && added.size() > 1)
        box.setDefaultButton(added[1]);
    box.exec();
    // Closing the box without a button counts as its cancel (or only) button.
    if (QAbstractButton* clicked = box.clickedButton())
        return codes.value(clicked, IDCANCEL);
    // Reached only when the box ended with no clicked button; a set that contains cancel then
    // answers as if it had been pressed.
    for (const Button& b : buttons) {
        if (b.code == IDCANCEL)
            return IDCANCEL;
    }
    // MB_YESNO has no cancel button, so it ends here as IDNO and consents to nothing.
    return buttons.size() == 1 ? IDOK : IDNO;
}
