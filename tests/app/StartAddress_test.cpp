/*
 * Checks how a start argument becomes the address to open, and how a stored shortcut number
 * becomes an X11 key and its modifiers. CommandLineAddress first picks the argument, and
 * StartAddressFromArgument turns its text into an address. The number holds the virtual key in its
 * low byte and the modifier flags above it.
 */
#include "app/StartAddress.h"
#include "app/ui/BossKey.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <X11/Xlib.h>
#include <X11/keysym.h>

TEST(StartAddress, ArgumentsBecomeAddresses)
{
    QTemporaryDir dir;
    const QString file = dir.path() + "/页面 one.html";
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    struct Case {
        QString argument;
        QString expected;
    };
    const Case cases[] = {
        { "", "about:blank" },
        { "   ", "about:blank" },
        { file, QUrl::fromLocalFile(file).toString() },
        { "http://127.0.0.1:8080/a?b=1", "http://127.0.0.1:8080/a?b=1" },
        { "example.com/path", "http://example.com/path" },
        { "about:blank", "about:blank" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(StartAddressFromArgument(c.argument), c.expected) << c.argument.toStdString();
    // Text that is no address still gives something to open.
    EXPECT_FALSE(StartAddressFromArgument("%%% ::: %%%").isEmpty());
}

TEST(StartAddress, TheFirstArgumentThatIsNoSwitchIsTheAddress)
{
    // The first entry is the program's own name and never counts as an address.
    EXPECT_FALSE(CommandLineAddress({ "browser" }).has_value());
    EXPECT_FALSE(CommandLineAddress({ "browser", "--remote-debugging-port=9000" }).has_value());
    EXPECT_EQ(CommandLineAddress({ "browser", "--remote-debugging-port=9000", "a.html", "b.html" }), QString("a.html"));
    // An empty argument is still an address and differs from none; StartAddressFromArgument makes
    // it about:blank.
    EXPECT_EQ(CommandLineAddress({ "browser", "" }), QString(""));
    // After "--" an address that looks like a switch is still an address.
    EXPECT_EQ(CommandLineAddress({ "browser", "--", "--remote-debugging-port=9444" }),
              QString("--remote-debugging-port=9444"));
    EXPECT_FALSE(CommandLineAddress({ "browser", "--" }).has_value());
}

TEST(BossKey, StoredShortcutsMapToX11Keys)
{
    struct Case {
        int virtualKey;
        unsigned long keysym;
    };
    // Upper-case key codes map to the lower-case keysyms, as 'W' to XK_w, and a code without a
    // match, 0x07, gives 0.
    const Case cases[] = {
        { 'W', XK_w }, { 'A', XK_a }, { '0', XK_0 }, { '9', XK_9 }, { 0x70, XK_F1 }, { 0x7B, XK_F12 },
        { 0x20, XK_space }, { 0x24, XK_Home }, { 0xC0, XK_grave }, { 0x07, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(TBossKey::VirtualKeyToKeysym(c.virtualKey), c.keysym) << c.virtualKey;

    // The delivered setting 16471 is Ctrl+W.
    EXPECT_EQ(16471 & 0xFF, 'W');
    // 16471 is 0x4057: 0x57 is 'W' and the remaining 0x4000 is the Ctrl flag.
    EXPECT_EQ(TBossKey::X11Modifiers(16471), static_cast<unsigned>(ControlMask));
    EXPECT_EQ(TBossKey::X11Modifiers(TBossKey::kShift | TBossKey::kAlt | 'Q'), static_cast<unsigned>(ShiftMask | Mod1Mask));
    EXPECT_EQ(TBossKey::X11Modifiers('Q'), 0u);
}
