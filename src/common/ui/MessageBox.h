#pragma once

#include <QString>

class QWidget;

// Windows message-box flags that callers pass (button set in the low nibble, icon in 0xF0).
enum MessageBoxFlags : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_ABORTRETRYIGNORE = 0x2,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
    // The second button is the default (Enter answers "否" for Yes/No).
    MB_DEFBUTTON2 = 0x100,
};

// Button codes a message box returns.
enum MessageBoxResult : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

// The flags after the icon rule: 0 gains the information icon, 1 to 5 the question icon.
unsigned EffectiveMessageBoxFlags(unsigned flags);

// A modal box titled with the product's name; returns the pressed button's code. Asked
// through the installed question answerer (common/ui/Questions.h).
int ShowMessageBox(const QString& text, unsigned flags = 0, QWidget* parent = nullptr);

// The box itself, as the desktop answerer shows it. The text is always plain text: it often
// comes from a page or a server.
int ShowMessageBoxDialog(const QString& text, unsigned flags, QWidget* parent);
