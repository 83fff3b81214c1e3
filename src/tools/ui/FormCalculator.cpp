/*
 * Keeps an arithmetic expression as plain text and has it evaluated on request. Clicks and keys
 * end in the same methods, which hand the new text to SetExpression, the one place that stores and
 * displays it. The text is not parsed while it grows; Calculate passes it whole to
 * CalculatorResult and shows what comes back. Keys arrive through an event filter on the window
 * and its children, which HandleKey translates, so it does not matter which control would have
 * received them.
 */
#include "tools/ui/FormCalculator.h"

#include "tools/VbsArithmetic.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QTextOption>
#include <QVBoxLayout>

namespace {

// The expression holds these signs themselves, not "/" and "*". The button captions and the
// keyboard use the same constants, so AppendOperator recognises a repeated sign from either
// source.
const QChar kDivide(0x00F7);
const QChar kMultiply(0x00D7);

QFont DisplayFont()
{
    QFont font;
    font.setPixelSize(19);
    return font;
}

} // namespace

TFormCalculator::TFormCalculator(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FormCalculator"));
    setWindowTitle(QStringLiteral("计算器"));
    setFixedSize(366, 380);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);

    PanelExpression = new QFrame(this);
    PanelExpression->setObjectName(QStringLiteral("PanelExpression"));
    PanelExpression->setFrameShape(QFrame::StyledPanel);
    PanelExpression->setFocusPolicy(Qt::StrongFocus);
    PanelExpression->setAccessibleName(QStringLiteral("算式和结果"));
    auto* panelLayout = new QVBoxLayout(PanelExpression);
    panelLayout->setContentsMargins(4, 4, 4, 4);

    // The displays never take the focus: every key goes to the window's own handling.
    EditExpression = new QPlainTextEdit(PanelExpression);
    EditExpression->setObjectName(QStringLiteral("EditExpression"));
    EditExpression->setReadOnly(true);
    EditExpression->setFocusPolicy(Qt::NoFocus);
    EditExpression->setFont(DisplayFont());
    EditExpression->setFrameShape(QFrame::NoFrame);
    EditExpression->setFixedHeight(64);
    EditExpression->setAccessibleName(QStringLiteral("算式"));
    EditExpression->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    EditExpression->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QTextOption rightAligned(Qt::AlignRight);
    // An expression has no spaces to break at, so a long one has to wrap between any two
    // characters.
    rightAligned.setWrapMode(QTextOption::WrapAnywhere);
    EditExpression->document()->setDefaultTextOption(rightAligned);

    EditResult = new QLineEdit(PanelExpression);
    EditResult->setObjectName(QStringLiteral("EditResult"));
    EditResult->setReadOnly(true);
    EditResult->setFocusPolicy(Qt::NoFocus);
    EditResult->setFont(DisplayFont());
    EditResult->setFrame(false);
    EditResult->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    EditResult->setAccessibleName(QStringLiteral("结果"));

    panelLayout->addWidget(EditExpression);
    panelLayout->addWidget(EditResult);
    layout->addWidget(PanelExpression);

    auto* grid = new QGridLayout;
    grid->setSpacing(2);
    // Must stay the second item of the layout, after the panel, because AddButton looks the grid
    // up by that position.
    layout->addLayout(grid);

    AddButton("ButtonClear", QStringLiteral("C"), QStringLiteral("清除"), 0, 0);
    AddButton("ButtonDiv", QString(kDivide), QStringLiteral("除"), 0, 1);
    AddButton("ButtonMultiply", QString(kMultiply), QStringLiteral("乘"), 0, 2);
    AddButton("ButtonDelete", QStringLiteral("←"), QStringLiteral("删除"), 0, 3);
    // Row and column of each digit, indexed by the digit: 7 is at { 1, 0 } and 0 at { 4, 0 }, as
    // on a keypad with 7 8 9 on top.
    const int digitRows[10][2] = { { 4, 0 }, { 3, 0 }, { 3, 1 }, { 3, 2 }, { 2, 0 }, { 2, 1 }, { 2, 2 }, { 1, 0 }, { 1, 1 }, { 1, 2 } };
    for (int d = 0; d <= 9; ++d) {
        const QByteArray name = "Button" + QByteArray::number(d);
        QPushButton* button = AddButton(name.constData(), QString::number(d), QString::number(d), digitRows[d][0], digitRows[d][1]);
        button->setProperty("tag", d);
        connect(button, &QPushButton::clicked, this, [this, d] { AppendDigit(d); });
    }
    AddButton("ButtonDec", QStringLiteral("-"), QStringLiteral("减"), 1, 3);
    AddButton("ButtonInc", QStringLiteral("+"), QStringLiteral("加"), 2, 3);
    AddButton("ButtonBracket", QStringLiteral("（）"), QStringLiteral("括号"), 3, 3);
    AddButton("ButtonPoint", QStringLiteral("."), QStringLiteral("小数点"), 4, 1);
    AddButton("ButtonPlusMinus", QStringLiteral("+/-"), QStringLiteral("正负号"), 4, 2);
    AddButton("ButtonCalc", QStringLiteral("="), QStringLiteral("等于"), 4, 3);

    // Finds the button by object name, so the string must match the one given to AddButton. With a
    // wrong name findChild returns null and the button does nothing.
    const auto on = [this](const char* name, void (TFormCalculator::*slot)()) {
        connect(findChild<QPushButton*>(QLatin1String(name)), &QPushButton::clicked, this, slot);
    };
    on("ButtonClear", &TFormCalculator::Clear);
    on("ButtonDelete", &TFormCalculator::DeleteLast);
    on("ButtonBracket", &TFormCalculator::AppendBracket);
    on("ButtonPoint", &TFormCalculator::AppendPoint);
    on("ButtonPlusMinus", &TFormCalculator::TogglePlusMinus);
    on("ButtonCalc", &TFormCalculator::Calculate);
    for (const char* name : { "ButtonDiv", "ButtonMultiply", "ButtonDec", "ButtonInc" }) {
        QPushButton* button = findChild<QPushButton*>(QLatin1String(name));
        // The caption's first character is what gets appended, so changing the caption of one of
        // these four buttons changes the expression too.
        connect(button, &QPushButton::clicked, this, [this, button] { AppendOperator(button->text().at(0)); });
    }

    // The window sees every key before its controls.
    installEventFilter(this);
    // Has to come after all controls are created, since a later child would get no filter. The
    // search is recursive and so also reaches inner widgets such as the expression display's
    // viewport.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);

    SetExpression(QStringLiteral("0"));
    PanelExpression->setFocus();
}

QPushButton* TFormCalculator::AddButton(const char* name, const QString& caption, const QString& accessibleName, int row, int column)
{
    auto* button = new QPushButton(caption, this);
    button->setObjectName(QLatin1String(name));
    button->setAccessibleName(accessibleName);
    button->setFixedSize(87, 49);
    // Keys reach the calculator through the window; the buttons only take clicks.
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoDefault(false);
    // The casts are unchecked and rely on the constructor having added the grid as item 1 of a
    // QVBoxLayout before the first call.
    auto* grid = static_cast<QGridLayout*>(static_cast<QVBoxLayout*>(layout())->itemAt(1)->layout());
    grid->addWidget(button, row, column);
    return button;
}

// Empty until the first Calculate. Editing the expression leaves the old result standing; only
// Clear or another calculation changes it.
QString TFormCalculator::Result() const
{
    return EditResult->text();
}

// Keeps m_expression from ever being empty: empty text becomes "0", which is also the starting
// state.
void TFormCalculator::SetExpression(const QString& text)
{
    m_expression = text.isEmpty() ? QStringLiteral("0") : text;
    EditExpression->setPlainText(m_expression);
    // The display is only 64 pixels high, so it scrolls to the end to keep the latest input in
    // view.
    EditExpression->moveCursor(QTextCursor::End);
    EditExpression->ensureCursorVisible();
}

void TFormCalculator::Refocus()
{
    PanelExpression->setFocus();
}

// Replaces the text only when it is exactly "0", so "0" and 5 give "5", while "10" and 5 give
// "105".
void TFormCalculator::AppendDigit(int digit)
{
    const QString d = QString::number(digit);
    SetExpression(m_expression == QLatin1String("0") ? d : m_expression + d);
    Refocus();
}

// Keeps a leading zero: "0" becomes "0.", which no longer equals "0", so a following 5 gives
// "0.5".
void TFormCalculator::AppendPoint()
{
    SetExpression(m_expression + QLatin1Char('.'));
    Refocus();
}

// Ignores only a repeat of the same sign. A different one is appended, so "3×" followed by minus
// gives "3×-" and a negative operand can be entered.
void TFormCalculator::AppendOperator(QChar op)
{
    if (!m_expression.endsWith(op))
        SetExpression(m_expression + op);
    Refocus();
}

// Acts on the front of the whole text, not on the last number: "3+4" becomes "-3+4" and then "3+4"
// again. A lone "-" leaves empty text, which SetExpression turns into "0".
void TFormCalculator::TogglePlusMinus()
{
    if (m_expression.startsWith(QLatin1Char('-')))
        SetExpression(m_expression.mid(1));
    else
        SetExpression(QLatin1Char('-') + m_expression);
    Refocus();
}

// One button serves both brackets by alternating. The tag only remembers which comes next and does
// not count nesting; typed brackets set it first to force their own kind.
void TFormCalculator::AppendBracket()
{
    if (m_bracketTag == 0) {
        SetExpression(m_expression + QLatin1Char('('));
        m_bracketTag = 1;
    } else {
        SetExpression(m_expression + QLatin1Char(')'));
        m_bracketTag = 0;
    }
    Refocus();
}

// Removes one character, whether digit, sign or bracket. Deleting from "7" leaves empty text,
// which SetExpression shows as "0".
void TFormCalculator::DeleteLast()
{
    QString text = m_expression;
    text.chop(1);
    SetExpression(text);
    Refocus();
}

void TFormCalculator::Clear()
{
    SetExpression(QStringLiteral("0"));
    EditResult->clear();
    Refocus();
}

void TFormCalculator::Calculate()
{
    EditResult->setText(CalculatorResult(m_expression));
    // Shows a long result from its beginning. The expression is left as it is, so input can
    // continue from it.
    EditResult->setCursorPosition(0);
    Refocus();
}

// Returning true swallows the key, so neither the focused control nor the dialog sees it.
// Accepting ShortcutOverride makes Qt deliver the key as an ordinary KeyPress, which then comes
// through here, instead of triggering a shortcut.
bool TFormCalculator::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (HandleKey(key->key(), key->modifiers()))
            return true;
    } else if (event->type() == QEvent::ShortcutOverride) {
        // Tab, Enter and Escape belong to the calculator, not to the dialog's own handling.
        event->accept();
    }
    return QDialog::eventFilter(watched, event);
}

// Returns true when the key was used. Keys with a fixed meaning come first, then the digit range,
// then the symbols of shifted digits; anything else goes back to normal handling.
bool TFormCalculator::HandleKey(int key, Qt::KeyboardModifiers modifiers)
{
    const bool keypad = modifiers & Qt::KeypadModifier;
    // True for Shift alone, with the keypad flag disregarded; Ctrl+Shift does not count.
    const bool shifted = (modifiers & ~Qt::KeypadModifier) == Qt::ShiftModifier;
    switch (key) {
    case Qt::Key_Backspace: DeleteLast(); return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: Refocus(); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: Calculate(); return true;
    // Clears the input, where a dialog would otherwise close on Escape.
    case Qt::Key_Escape: Clear(); return true;
    case Qt::Key_Asterisk: AppendOperator(kMultiply); return true;
    case Qt::Key_Plus: AppendOperator(QLatin1Char('+')); return true;
    case Qt::Key_Minus: AppendOperator(QLatin1Char('-')); return true;
    case Qt::Key_Slash: AppendOperator(kDivide); return true;
    case Qt::Key_Period: AppendPoint(); return true;
    case Qt::Key_Comma:
        if (!keypad)
            return false;
        AppendPoint(); // the keypad's decimal key of locales with a decimal comma
        return true;
    case Qt::Key_Equal:
        // For layouts that report Shift with this key as "=" rather than as plus.
        if (shifted)
            AppendOperator(QLatin1Char('+'));
        else
            Calculate();
        return true;
    case Qt::Key_ParenLeft:
        // Forces an opening bracket whatever the button would give next. AppendBracket then leaves
        // the tag at 1, so the button offers ")" afterwards. The closing key below does the
        // reverse.
        m_bracketTag = 0;
        AppendBracket();
        return true;
    case Qt::Key_ParenRight:
        m_bracketTag = 1;
        AppendBracket();
        return true;
    default: break;
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        const int digit = key - Qt::Key_0;
        // Covers layouts that report the digit together with Shift: 8, 9 and 0 then stand for
        // multiply, "(" and ")". Keypad digits are excluded and stay digits.
        if (shifted && !keypad && digit == 8) {
            AppendOperator(kMultiply);
        } else if (shifted && !keypad && digit == 9) {
            m_bracketTag = 0;
            AppendBracket();
        } else if (shifted && !keypad && digit == 0) {
            m_bracketTag = 1;
            AppendBracket();
        } else {
            AppendDigit(digit);
        }
        return true;
    }
    // The keyboard layout reports shifted digit keys by their symbols; those of the main row
    // still stand for their digit.
    static const int shiftedDigits[][2] = { { Qt::Key_Exclam, 1 }, { Qt::Key_At, 2 }, { Qt::Key_NumberSign, 3 },
        { Qt::Key_Dollar, 4 }, { Qt::Key_Percent, 5 }, { Qt::Key_AsciiCircum, 6 }, { Qt::Key_Ampersand, 7 } };
    // 8, 9 and 0 are absent because their symbols were already handled in the switch. Key_Percent,
    // for example, appends 5.
    for (const auto& pair : shiftedDigits) {
        if (key == pair[0]) {
            AppendDigit(pair[1]);
            return true;
        }
    }
    return false;
}
