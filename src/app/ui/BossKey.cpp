/*
 * Holds one key combination grabbed on the X11 root window and calls back when it is pressed.
 * Register turns the stored shortcut into a keycode and a modifier mask and grabs them;
 * nativeEventFilter compares key presses with that pair, and Unregister releases it. A keycode of
 * zero means that nothing is grabbed. The event filter goes in at the first successful grab and
 * stays until destruction, so a new shortcut only swaps the grab.
 */
#include "app/ui/BossKey.h"

#include "common/Log.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QX11Info>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

namespace {

bool g_grabFailed = false;

int RecordGrabError(Display*, XErrorEvent* error)
{
    // BadAccess means another client already has the combination. Other errors are dropped here,
    // where Xlib's default handler would end the program.
    if (error->error_code == BadAccess)
        g_grabFailed = true;
    return 0;
}

// A grab must not depend on Caps Lock or Num Lock being on.
const unsigned int kLockVariants[] = { 0, LockMask, Mod2Mask, LockMask | Mod2Mask };

} // namespace

TBossKey::TBossKey(std::function<void()> pressed)
    : m_pressed(std::move(pressed))
{
}

TBossKey::~TBossKey()
{
    Unregister();
    // The application object may be gone before this one; there is then nothing to remove the
    // filter from.
    if (m_filterInstalled && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

unsigned long TBossKey::VirtualKeyToKeysym(int vk)
{
    // 'C' gives XK_a + 2, which is XK_c. The lower-case symbol is right even with Shift, which
    // travels in the modifier mask.
    if (vk >= 'A' && vk <= 'Z')
        return XK_a + static_cast<unsigned long>(vk - 'A');
    if (vk >= '0' && vk <= '9')
        return XK_0 + static_cast<unsigned long>(vk - '0');
    // These are F1 to F24: 0x7B gives XK_F1 + 11, which is XK_F12.
    if (vk >= 0x70 && vk <= 0x87)
        return XK_F1 + static_cast<unsigned long>(vk - 0x70);
    if (vk >= 0x60 && vk <= 0x69)
        return XK_KP_0 + static_cast<unsigned long>(vk - 0x60);
    switch (vk) {
    case 0x08: return XK_BackSpace;
    case 0x09: return XK_Tab;
    case 0x0D: return XK_Return;
    case 0x13: return XK_Pause;
    case 0x1B: return XK_Escape;
    case 0x20: return XK_space;
    case 0x21: return XK_Prior;
    case 0x22: return XK_Next;
    case 0x23: return XK_End;
    case 0x24: return XK_Home;
    case 0x25: return XK_Left;
    case 0x26: return XK_Up;
    case 0x27: return XK_Right;
    case 0x28: return XK_Down;
    case 0x2D: return XK_Insert;
    case 0x2E: return XK_Delete;
    case 0x6A: return XK_KP_Multiply;
    case 0x6B: return XK_KP_Add;
    case 0x6D: return XK_KP_Subtract;
    case 0x6E: return XK_KP_Decimal;
    case 0x6F: return XK_KP_Divide;
    case 0xBA: return XK_semicolon;
    case 0xBB: return XK_equal;
    case 0xBC: return XK_comma;
    case 0xBD: return XK_minus;
    case 0xBE: return XK_period;
    case 0xBF: return XK_slash;
    case 0xC0: return XK_grave;
    case 0xDB: return XK_bracketleft;
    case 0xDC: return XK_backslash;
    case 0xDD: return XK_bracketright;
    case 0xDE: return XK_apostrophe;
    default: return 0;
    }
}

unsigned int TBossKey::X11Modifiers(quint16 shortcut)
{
    unsigned int mask = 0;
    if (shortcut & kShift)
        mask |= ShiftMask;
    if (shortcut & kCtrl)
        mask |= ControlMask;
    if (shortcut & kAlt)
        mask |= Mod1Mask;
    return mask;
}

bool TBossKey::Register(quint16 shortcut)
{
    // The old grab goes first, so a call that fails leaves no shortcut at all, not the earlier
    // one.
    Unregister();
    if (!QX11Info::isPlatformX11()) {
        WriteLog(QStringLiteral("Boss key: no global key grab on %1").arg(QGuiApplication::platformName()));
        return false;
    }
    Display* display = QX11Info::display();
    // A stored 24657 is 8192 + 16384 + 81: Shift, Ctrl and the low byte 0x51, the Q key.
    const unsigned long keysym = VirtualKeyToKeysym(shortcut & 0xFF);
    const unsigned int keycode = keysym && display ? XKeysymToKeycode(display, keysym) : 0;
    if (!keycode) {
        WriteLog(QStringLiteral("Boss key: no key for virtual key %1").arg(shortcut & 0xFF));
        return false;
    }
    const unsigned int modifiers = X11Modifiers(shortcut);
    const Window root = DefaultRootWindow(display);
    // Xlib reports errors late. This sync delivers those of earlier requests to the previous
    // handler, before the flag is cleared.
    XSync(display, False);
    g_grabFailed = false;
    XErrorHandler previous = XSetErrorHandler(RecordGrabError);
    for (unsigned int variant : kLockVariants)
        XGrabKey(display, static_cast<int>(keycode), modifiers | variant, root, False, GrabModeAsync, GrabModeAsync);
    // Waits for the server's answer to the grabs while RecordGrabError is still in place; without
    // it g_grabFailed would be read too early.
    XSync(display, False);
    XSetErrorHandler(previous);
    if (g_grabFailed) {
        // Some of the lock variants may have been granted. Left in place, they would keep the key
        // from other programs with nothing here acting on it.
        for (unsigned int variant : kLockVariants)
            XUngrabKey(display, static_cast<int>(keycode), modifiers | variant, root);
        XFlush(display);
        WriteLog(QStringLiteral("Boss key: the combination is held by another program"));
        return false;
    }
    m_keycode = keycode;
    m_modifiers = modifiers;
    if (!m_filterInstalled) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        m_filterInstalled = true;
    }
    return true;
}

void TBossKey::Unregister()
{
    if (!m_keycode)
        return;
    if (QX11Info::isPlatformX11()) {
        Display* display = QX11Info::display();
        const Window root = DefaultRootWindow(display);
        for (unsigned int variant : kLockVariants)
            XUngrabKey(display, static_cast<int>(m_keycode), m_modifiers | variant, root);
        XFlush(display);
    }
    m_keycode = 0;
    m_modifiers = 0;
}

bool TBossKey::nativeEventFilter(const QByteArray& eventType, void* message, long*)
{
    if (!m_keycode || eventType != "xcb_generic_event_t")
        return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    // The high bit only marks an event that came through SendEvent, so it is masked off before the
    // type is compared.
    if ((event->response_type & ~0x80) != XCB_KEY_PRESS)
        return false;
    auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
    const unsigned int relevant = ShiftMask | ControlMask | Mod1Mask;
    // The state also carries lock and mouse button bits, which must not matter. A press from the
    // grab names the root as its event window, unlike the same key delivered to an ordinary
    // window.
    if (key->detail != m_keycode || (key->state & relevant) != m_modifiers || key->event != key->root)
        return false;
    if (m_pressed)
        m_pressed();
    return true;
}
