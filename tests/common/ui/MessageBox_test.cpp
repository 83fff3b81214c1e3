/*
 * Checks which icon bits are added to message box flags, and that the dialog for each button set
 * has named controls that can take the keyboard focus. The answer is registered before the dialog
 * is shown and clicks its first button, which lets the blocking call return.
 */
#include "common/ui/MessageBox.h"
#include "support/ui/Accessibility.h"
#include "support/ui/ModalAnswer.h"

#include <QAbstractButton>
#include <QMessageBox>

#include <gtest/gtest.h>

namespace {

TEST(MessageBoxFlags, IconRule)
{
    // Only the bare button sets 0 to 5 gain an icon: 0 gets 0x40 and the others 0x20, so 4 becomes
    // 0x24. Other values pass unchanged.
    const struct {
        unsigned flags;
        unsigned effective;
    } cases[] = {
        { 0, 0x40 },  // OK alone gains the information icon
        { 1, 0x21 },  // OK/Cancel
        { 2, 0x22 },  // Abort/Retry/Ignore
        { 3, 0x23 },  // Yes/No/Cancel
        { 4, 0x24 },  // Yes/No
        { 5, 0x25 },  // Retry/Cancel
        { 6, 6 },
        { 36, 36 },   // Yes/No with the question icon
        { 48, 48 },   // OK with the warning icon
        { 0x10, 0x10 },
        { 0x41, 0x41 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(EffectiveMessageBoxFlags(c.flags), c.effective) << c.flags;
}

TEST(MessageBoxDialog, EveryButtonSetIsNamedAndReachable)
{
    for (unsigned flags : { MB_OK, MB_OKCANCEL, MB_ABORTRETRYIGNORE, MB_YESNOCANCEL, MB_YESNO, MB_RETRYCANCEL }) {
        // Starts non-empty so that the test fails if the lambda never ran.
        QString unnamed = QStringLiteral("not shown");
        QString unfocusable;
        AnswerNextModal<QMessageBox>([&](QMessageBox* box) {
            unnamed = UnnamedControls(box).join('\n');
            unfocusable = UnfocusableControls(box).join('\n');
            box->buttons().first()->click();
        });
        ShowMessageBoxDialog(QStringLiteral("文本"), flags, nullptr);
        EXPECT_EQ(unnamed.toStdString(), "") << flags;
        EXPECT_EQ(unfocusable.toStdString(), "") << flags;
    }
}

} // namespace
