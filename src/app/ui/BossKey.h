#pragma once

#include <QAbstractNativeEventFilter>
#include <QtGlobal>

#include <functional>

// The boss key: a key combination grabbed on the X11 root window, so it acts whichever
// program has the focus. Wayland offers no such grab; there it is absent.
class TBossKey : public QAbstractNativeEventFilter {
public:
    // Stored shortcut flags: the virtual key is the low byte.
    static constexpr quint16 kShift = 8192;
    static constexpr quint16 kCtrl = 16384;
    static constexpr quint16 kAlt = 32768;

    explicit TBossKey(std::function<void()> pressed);
    ~TBossKey() override;
    TBossKey(const TBossKey&) = delete;
    TBossKey& operator=(const TBossKey&) = delete;

    // Grabs the stored shortcut (virtual key plus Shift, Ctrl and Alt flags), replacing any
    // earlier grab. False without X11, for a key without an X11 equivalent, or when
    // another program holds the combination.
    bool Register(quint16 shortcut);
    void Unregister();
    bool IsRegistered() const { return m_keycode != 0; }

    // The X11 key symbol of a Windows virtual-key code; 0 when there is none.
    static unsigned long VirtualKeyToKeysym(int virtualKey);
    // Shift, Control and Mod1 (Alt) mask bits of the stored flags.
    static unsigned int X11Modifiers(quint16 shortcut);

    bool nativeEventFilter(const QByteArray& eventType, void* message, long* result) override;

private:
    std::function<void()> m_pressed;
    unsigned int m_keycode = 0;
    unsigned int m_modifiers = 0;
    bool m_filterInstalled = false;
};
