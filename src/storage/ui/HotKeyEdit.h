#pragma once

#include <QLineEdit>

// A hot-key field: the next key combination pressed in it becomes its code, the virtual
// key in the low byte with the Shift, Ctrl and Alt flags 8192, 16384 and 32768 above it.
// A key without Ctrl or Alt gets Alt, as in "例如：Alt + X"; Backspace clears the field to
// code 0; Tab keeps moving the focus.
class THotKeyEdit : public QLineEdit {
    Q_OBJECT
public:
    static constexpr quint16 kShift = 8192;
    static constexpr quint16 kCtrl = 16384;
    static constexpr quint16 kAlt = 32768;

    explicit THotKeyEdit(QWidget* parent = nullptr);

    quint16 Code() const { return m_code; }
    void SetCode(quint16 code);

    // "Ctrl + Alt + W"; "无" for code 0.
    static QString CodeText(quint16 code);
    // The virtual key of a Qt key; 0 when the key has none.
    static int VirtualKey(int qtKey, Qt::KeyboardModifiers modifiers);

Q_SIGNALS:
    void CodeChanged(quint16 code);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    quint16 m_code = 0;
};
