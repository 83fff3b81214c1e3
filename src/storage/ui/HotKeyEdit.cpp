/*
 * Records a key combination as a 16-bit code and shows it as text such as "Alt + X". keyPressEvent
 * translates the Qt key with VirtualKey, adds the modifier flags and hands the code to SetCode;
 * CodeText goes the other way through QtKeyOf. m_code is the value that counts: while only
 * modifiers are held the text runs ahead of it, and keyReleaseEvent brings the text back.
 */
#include "storage/ui/HotKeyEdit.h"

#include <QKeyEvent>
#include <QKeySequence>

namespace {

// The tables of these pairs are searched in either direction and the first match wins. Return and
// Enter share 0x0D, so 0x0D reads back as Key_Return.
struct KeyPair {
    int qtKey;
    int virtualKey;
};

// Keys other than letters, digits and function keys.
const KeyPair kKeys[] = {
    { Qt::Key_Tab, 0x09 }, { Qt::Key_Return, 0x0D }, { Qt::Key_Enter, 0x0D }, { Qt::Key_Pause, 0x13 },
    { Qt::Key_Escape, 0x1B }, { Qt::Key_Space, 0x20 }, { Qt::Key_PageUp, 0x21 }, { Qt::Key_PageDown, 0x22 },
    { Qt::Key_End, 0x23 }, { Qt::Key_Home, 0x24 }, { Qt::Key_Left, 0x25 }, { Qt::Key_Up, 0x26 },
    { Qt::Key_Right, 0x27 }, { Qt::Key_Down, 0x28 }, { Qt::Key_Insert, 0x2D }, { Qt::Key_Delete, 0x2E },
    { Qt::Key_Semicolon, 0xBA }, { Qt::Key_Equal, 0xBB }, { Qt::Key_Comma, 0xBC }, { Qt::Key_Minus, 0xBD },
    { Qt::Key_Period, 0xBE }, { Qt::Key_Slash, 0xBF }, { Qt::Key_QuoteLeft, 0xC0 }, { Qt::Key_BracketLeft, 0xDB },
    { Qt::Key_Backslash, 0xDC }, { Qt::Key_BracketRight, 0xDD }, { Qt::Key_Apostrophe, 0xDE },
};

// Kept apart from kKeys because Qt uses one key value for both places: Key_Minus is 0x6D here and
// 0xBD there. Qt::KeypadModifier tells them apart.
const KeyPair kKeypad[] = {
    { Qt::Key_Asterisk, 0x6A }, { Qt::Key_Plus, 0x6B }, { Qt::Key_Minus, 0x6D }, { Qt::Key_Period, 0x6E },
    { Qt::Key_Slash, 0x6F },
};

// The keypad origin is lost here: 0x63 gives Key_3 just as '3' does, and CodeText adds "Num " to
// show the difference. 0x73 gives Key_F4. A result of 0 means that no Qt key is known.
int QtKeyOf(int virtualKey)
{
    if ((virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9'))
        return virtualKey;
    if (virtualKey >= 0x70 && virtualKey <= 0x87)
        return Qt::Key_F1 + (virtualKey - 0x70);
    if (virtualKey >= 0x60 && virtualKey <= 0x69)
        return Qt::Key_0 + (virtualKey - 0x60);
    for (const KeyPair& pair : kKeypad)
        if (pair.virtualKey == virtualKey)
            return pair.qtKey;
    for (const KeyPair& pair : kKeys)
        if (pair.virtualKey == virtualKey)
            return pair.qtKey;
    return 0;
}

bool IsModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta
        || key == Qt::Key_AltGr;
}

// Each part ends in " + ", so that a key name can follow directly.
QString ModifierText(Qt::KeyboardModifiers modifiers)
{
    QString text;
    if (modifiers & Qt::ControlModifier)
        text += QStringLiteral("Ctrl + ");
    if (modifiers & Qt::ShiftModifier)
        text += QStringLiteral("Shift + ");
    if (modifiers & Qt::AltModifier)
        text += QStringLiteral("Alt + ");
    return text;
}

} // namespace

THotKeyEdit::THotKeyEdit(QWidget* parent)
    : QLineEdit(parent)
{
    // The standard menu could paste text that matches no code, and an input method could take keys
    // before keyPressEvent sees them.
    setContextMenuPolicy(Qt::NoContextMenu);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    SetCode(0);
}

// Emits nothing; keyPressEvent signals user input itself, so loading a stored value stays silent.
void THotKeyEdit::SetCode(quint16 code)
{
    m_code = code;
    setText(CodeText(code));
}

QString THotKeyEdit::CodeText(quint16 code)
{
    const int virtualKey = code & 0xFF;
    if (virtualKey == 0)
        return QStringLiteral("无");
    Qt::KeyboardModifiers modifiers;
    if (code & kCtrl)
        modifiers |= Qt::ControlModifier;
    if (code & kShift)
        modifiers |= Qt::ShiftModifier;
    if (code & kAlt)
        modifiers |= Qt::AltModifier;
    const int qtKey = QtKeyOf(virtualKey);
    QString key;
    if (virtualKey >= 0x60 && virtualKey <= 0x6F)
        key = QStringLiteral("Num ");
    // A number without a Qt key still gets a text: 0x6C lies in the keypad range and becomes "Num
    // 0x6c".
    key += qtKey ? QKeySequence(qtKey).toString(QKeySequence::NativeText)
                 : QStringLiteral("0x%1").arg(virtualKey, 2, 16, QLatin1Char('0'));
    return ModifierText(modifiers) + key;
}

int THotKeyEdit::VirtualKey(int qtKey, Qt::KeyboardModifiers modifiers)
{
    // The keypad has to be tried first, or keypad 5 would become 0x35 and not 0x65. Keypad Enter
    // matches nothing here and falls through to kKeys.
    if (modifiers & Qt::KeypadModifier) {
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
            return 0x60 + (qtKey - Qt::Key_0);
        for (const KeyPair& pair : kKeypad)
            if (pair.qtKey == qtKey)
                return pair.virtualKey;
    }
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return qtKey;
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return qtKey;
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return 0x70 + (qtKey - Qt::Key_F1);
    for (const KeyPair& pair : kKeys)
        if (pair.qtKey == qtKey)
            return pair.virtualKey;
    return 0;
}

bool THotKeyEdit::event(QEvent* event)
{
    // Combinations that are shortcuts elsewhere are still the field's to take.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        // keyPressEvent makes the same test and the two must agree, so that plain Tab keeps moving
        // the focus while Ctrl + Tab can be recorded.
        const bool plainTab = (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
            && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (!plainTab) {
            event->accept();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void THotKeyEdit::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && !(modifiers & (Qt::ControlModifier | Qt::AltModifier))) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    event->accept();
    // With a modifier, Backspace goes on to VirtualKey, which has no entry for it, and the press
    // is ignored.
    if (key == Qt::Key_Backspace && !(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier))) {
        SetCode(0);
        Q_EMIT CodeChanged(0);
        return;
    }
    if (IsModifierKey(key)) {
        // This is setText and not SetCode, so m_code keeps the last full combination until another
        // key follows.
        setText(ModifierText(modifiers));
        return;
    }
    const int virtualKey = VirtualKey(key, modifiers);
    if (virtualKey == 0)
        return;
    // X alone gives 0x58, gets kAlt below and shows as "Alt + X"; Ctrl + X keeps just kCtrl.
    quint16 code = static_cast<quint16>(virtualKey);
    if (modifiers & Qt::ShiftModifier)
        code |= kShift;
    if (modifiers & Qt::ControlModifier)
        code |= kCtrl;
    if (modifiers & Qt::AltModifier)
        code |= kAlt;
    // A global key alone or with Shift only would take ordinary typing away.
    if (!(code & (kCtrl | kAlt)))
        code |= kAlt;
    SetCode(code);
    Q_EMIT CodeChanged(code);
}

void THotKeyEdit::keyReleaseEvent(QKeyEvent* event)
{
    event->accept();
    // Modifiers let go without a key: the field shows its combination again.
    if (IsModifierKey(event->key()))
        setText(CodeText(m_code));
}
