/*
 * Drives the calculator window through its buttons and through key events, then reads back the
 * expression, the result and the bracket key's turn. Buttons and keys edit the same expression,
 * which is evaluated only on request, by ButtonCalc or by Return, Enter or the equals key. Editing
 * and evaluating are separate: a result is shown beside the expression and does not feed into it.
 * Each test works on a fresh form, but the steps inside a test build on one another.
 */
#include "tools/ui/FormCalculator.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

namespace {

class FormCalculatorTest : public ::testing::Test {
protected:
    // Shown so that the window can take the focus and can be found still visible after Escape.
    void SetUp() override { form.show(); }

    void Click(const char* name)
    {
        QPushButton* button = form.findChild<QPushButton*>(QLatin1String(name));
        // A missing button is reported by name. The assertion leaves only Click, so the steps
        // after it still run.
        ASSERT_NE(button, nullptr) << name;
        button->click();
    }
    void Clicks(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            Click(name);
    }
    // A key as the focused control receives it: the window must see it first.
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Falls back to the window when no control has the focus, for instance because the window
        // was not activated. The target is fixed before the press, so the release goes to the same
        // control even if the press moves the focus.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &form;
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers);
        QApplication::sendEvent(target, &release);
    }

    TFormCalculator form;
};

TEST_F(FormCalculatorTest, Buttons)
{
    EXPECT_EQ(form.Expression(), "0");
    EXPECT_EQ(form.Result(), "");
    // A lone 0 is replaced by the next digit, so pressing 0 changes nothing and pressing 5 gives
    // "5". Once another digit leads, zeros are kept, as in "50123456789".
    Click("Button0");
    EXPECT_EQ(form.Expression(), "0");
    Click("Button5");
    EXPECT_EQ(form.Expression(), "5");
    for (int d = 0; d <= 9; ++d)
        Click(QByteArray("Button" + QByteArray::number(d)).constData());
    EXPECT_EQ(form.Expression(), "50123456789");

    Click("ButtonClear");
    // The same operator pressed twice in a row is taken once, but different operators pile up, and
    // so do points. Such input is accepted while typing and only refused on evaluation.
    Clicks({ "ButtonInc", "ButtonInc" });
    EXPECT_EQ(form.Expression(), "0+");
    Clicks({ "ButtonDec", "ButtonMultiply", "ButtonMultiply", "ButtonDiv" });
    EXPECT_EQ(form.Expression(), QStringLiteral("0+-×÷"));

    Click("ButtonClear");
    Clicks({ "ButtonPoint", "ButtonPoint" });
    EXPECT_EQ(form.Expression(), "0..");

    Click("ButtonClear");
    // Puts a minus in front of the whole expression or takes it away again, so two presses cancel
    // out.
    Click("ButtonPlusMinus");
    EXPECT_EQ(form.Expression(), "-0");
    Click("ButtonPlusMinus");
    EXPECT_EQ(form.Expression(), "0");
    Clicks({ "Button1", "Button2", "ButtonPlusMinus", "ButtonPlusMinus" });
    EXPECT_EQ(form.Expression(), "12");

    // Deleting the last remaining digit leaves "0" rather than an empty expression.
    Click("ButtonDelete");
    EXPECT_EQ(form.Expression(), "1");
    Click("ButtonDelete");
    EXPECT_EQ(form.Expression(), "0");

    // One key serves both brackets and alternates between them: three presses give "(", ")" and
    // "(". A tag of 1 means that the next press closes, as the "0)" below shows after a clear.
    Clicks({ "Button1", "ButtonBracket", "ButtonBracket", "ButtonBracket" });
    EXPECT_EQ(form.Expression(), "1()(");
    EXPECT_EQ(form.BracketTag(), 1);
    Click("ButtonClear");
    EXPECT_EQ(form.BracketTag(), 1); // the clear key leaves the bracket's turn alone
    Click("ButtonBracket");
    EXPECT_EQ(form.Expression(), "0)");
}

TEST_F(FormCalculatorTest, Evaluation)
{
    // The "0" of a fresh expression stays in front of a bracket, which VBScript refuses.
    Clicks({ "ButtonBracket", "Button1", "ButtonInc", "Button2", "ButtonBracket", "ButtonMultiply", "Button3", "ButtonCalc" });
    EXPECT_EQ(form.Expression(), QStringLiteral("0(1+2)×3"));
    EXPECT_EQ(form.Result(), "");
    Click("ButtonClear");
    // Clearing does not reset the bracket's turn, but the sequence above pressed the key twice, so
    // the first press here opens again.
    Clicks({ "Button3", "ButtonMultiply", "ButtonBracket", "Button1", "ButtonInc", "Button2", "ButtonBracket", "ButtonCalc" });
    EXPECT_EQ(form.Expression(), QStringLiteral("3×(1+2)"));
    EXPECT_EQ(form.Result(), "9");
    Click("ButtonClear");
    Clicks({ "Button7", "ButtonDiv", "Button2", "ButtonCalc" });
    EXPECT_EQ(form.Result(), "3.5");
    EXPECT_EQ(form.Expression(), QStringLiteral("7÷2")); // the result never replaces the expression
    // Typing goes on behind the old expression, which becomes 7÷2×2 and is worked out from left to
    // right: 3.5 times 2 is 7.
    Clicks({ "ButtonMultiply", "Button2", "ButtonCalc" });
    EXPECT_EQ(form.Result(), "7");
    Click("ButtonClear");
    EXPECT_EQ(form.Result(), "");
    Clicks({ "Button1", "ButtonDiv", "Button0", "ButtonCalc" });
    EXPECT_EQ(form.Result(), "");
    // Delete takes away the 0, so "1÷" is completed to 1÷3 without starting over.
    Clicks({ "ButtonDelete", "Button3", "ButtonCalc" });
    EXPECT_EQ(form.Result(), "0.333333333333333");
    Clicks({ "ButtonDiv", "Button0", "ButtonCalc" });
    EXPECT_EQ(form.Result(), ""); // an error empties the previous result
}

TEST_F(FormCalculatorTest, EveryKey)
{
    const QChar times(0x00D7);
    const QChar divide(0x00F7);
    // Qt numbers Key_0 to Key_9 consecutively, so adding d gives each digit's key. The leading 0
    // disappears as it does with the buttons.
    for (int d = 0; d <= 9; ++d)
        Key(Qt::Key_0 + d);
    EXPECT_EQ(form.Expression(), "123456789");
    Key(Qt::Key_Escape);
    EXPECT_EQ(form.Expression(), "0");
    for (int d = 0; d <= 9; ++d)
        Key(Qt::Key_0 + d, Qt::KeypadModifier);
    EXPECT_EQ(form.Expression(), "123456789");
    Key(Qt::Key_Backspace);
    EXPECT_EQ(form.Expression(), "12345678");

    // A key with its modifiers, and the text it must add behind a 5.
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        QString appended;
    };
    // Shift with 1 or 7 still types the digit, whether the keyboard reports the digit or the
    // shifted sign. Key_Equal adds a plus only with Shift; without it, it evaluates.
    const Case cases[] = {
        { Qt::Key_8, Qt::ShiftModifier, QString(times) },
        { Qt::Key_Asterisk, Qt::ShiftModifier, QString(times) }, // what an X11 keyboard reports for Shift+8
        { Qt::Key_1, Qt::ShiftModifier, "1" },
        { Qt::Key_Exclam, Qt::ShiftModifier, "1" },
        { Qt::Key_7, Qt::ShiftModifier, "7" },
        { Qt::Key_Asterisk, Qt::KeypadModifier, QString(times) },
        { Qt::Key_Plus, Qt::KeypadModifier, "+" },
        { Qt::Key_Minus, Qt::KeypadModifier, "-" },
        { Qt::Key_Slash, Qt::KeypadModifier, QString(divide) },
        { Qt::Key_Period, Qt::KeypadModifier, "." },
        { Qt::Key_Equal, Qt::ShiftModifier, "+" },
        { Qt::Key_Plus, Qt::ShiftModifier, "+" },
        { Qt::Key_Minus, Qt::NoModifier, "-" },
        { Qt::Key_Period, Qt::NoModifier, "." },
        { Qt::Key_Slash, Qt::NoModifier, QString(divide) },
    };
    for (const Case& c : cases) {
        // Escape brings back the lone 0, which the 5 then replaces, so no row depends on the one
        // before.
        Key(Qt::Key_Escape);
        Key(Qt::Key_5);
        Key(c.key, c.modifiers);
        EXPECT_EQ(form.Expression(), "5" + c.appended) << c.key;
    }

    // Shift+9 always opens and Shift+0 always closes, whatever the bracket key's turn.
    Key(Qt::Key_Escape);
    Key(Qt::Key_9, Qt::ShiftModifier);
    Key(Qt::Key_9, Qt::ShiftModifier);
    Key(Qt::Key_0, Qt::ShiftModifier);
    Key(Qt::Key_ParenRight, Qt::ShiftModifier);
    Key(Qt::Key_ParenLeft, Qt::ShiftModifier);
    EXPECT_EQ(form.Expression(), "0(())(");
    EXPECT_EQ(form.BracketTag(), 1);

    Key(Qt::Key_Escape);
    for (int key : { Qt::Key_6, Qt::Key_Slash, Qt::Key_4 })
        Key(key);
    Key(Qt::Key_Return);
    EXPECT_EQ(form.Result(), "1.5");
    Key(Qt::Key_Escape);
    EXPECT_EQ(form.Result(), "");
    for (int key : { Qt::Key_2, Qt::Key_Plus, Qt::Key_2 })
        Key(key, key == Qt::Key_Plus ? Qt::KeypadModifier : Qt::NoModifier);
    Key(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(form.Result(), "4");
    // The key continues the expression, not the result 4: 2+2×3 is 8 by precedence, where 4×3
    // would be 12.
    Key(Qt::Key_Asterisk, Qt::KeypadModifier);
    Key(Qt::Key_3);
    Key(Qt::Key_Equal);
    EXPECT_EQ(form.Expression(), QStringLiteral("2+2×3"));
    EXPECT_EQ(form.Result(), "8");

    // Tab keeps the focus on the display panel; the window stays open after Escape.
    Key(Qt::Key_Tab);
    ASSERT_NE(form.focusWidget(), nullptr);
    EXPECT_EQ(form.focusWidget()->objectName(), "PanelExpression");
    EXPECT_TRUE(form.isVisible());
}

TEST_F(FormCalculatorTest, EveryControlIsNamed)
{
    // Widgets without a name and Qt's internal ones, whose names start with qt_, are skipped.
    // Every other widget needs an accessible name, which is what screen readers announce.
    for (QWidget* w : form.findChildren<QWidget*>()) {
        if (!w->objectName().isEmpty() && !w->objectName().startsWith("qt_")) {
            EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
        }
    }
    EXPECT_EQ(form.windowTitle(), QStringLiteral("计算器"));
}

} // namespace
