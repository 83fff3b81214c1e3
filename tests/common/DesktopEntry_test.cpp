/*
 * Checks the text rules of desktop entries and the shortcut file built with them. Two layers of
 * escaping are tested apart: quoting one argument for Exec, and escaping a whole value for its
 * line.
 */
#include "common/DesktopEntry.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// Inside the double quotes a backslash goes before a quote, backtick, dollar sign or backslash. A
// percent sign is doubled instead, since Exec uses it to start field codes such as %u.
TEST(DesktopEntry, ExecArgumentQuoting)
{
    const struct {
        const char* argument;
        const char* quoted;
    } cases[] = {
        { "/opt/QuorvaneBrowser/QuorvaneBrowser", "\"/opt/QuorvaneBrowser/QuorvaneBrowser\"" },
        { "/opt/My Apps/b", "\"/opt/My Apps/b\"" },
        { "/a\"b`c$d\\e", "\"/a\\\"b\\`c\\$d\\\\e\"" },
        { "/100%/x", "\"/100%%/x\"" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(DesktopExecArgument(QString::fromUtf8(c.argument)), QString::fromUtf8(c.quoted)) << c.argument;
}

TEST(DesktopEntry, ValueEscapes)
{
    // Two backslashes become four, so a single one in a path, already doubled by the quoting, ends
    // up as four in the file.
    EXPECT_EQ(DesktopEntryValue("\"a\\\\b\""), "\"a\\\\\\\\b\"");
    EXPECT_EQ(DesktopEntryValue("line\nnext\ttab"), "line\\nnext\\ttab");
    EXPECT_EQ(DesktopEntryValue(" lead"), "\\slead");
}

TEST(DesktopEntry, ShortcutFile)
{
    QTemporaryDir dir;
    const QString link = dir.path() + QStringLiteral("/menu/Quorvane浏览器/Quorvane浏览器.desktop");
    const QString program = QStringLiteral("/opt/Quorvane App/QuorvaneBrowser");
    // The menu folder does not exist yet, so the call has to create it. Without a third argument
    // the icon is the program's file name.
    ASSERT_TRUE(CreateShortcut(link, program));
    QFile file(link);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines.value(0), "[Desktop Entry]");
    EXPECT_TRUE(lines.contains("Type=Application"));
    EXPECT_TRUE(lines.contains(QStringLiteral("Name=Quorvane浏览器")));
    EXPECT_TRUE(lines.contains("Exec=\"/opt/Quorvane App/QuorvaneBrowser\""));
    EXPECT_TRUE(lines.contains("Icon=QuorvaneBrowser"));
    EXPECT_TRUE(lines.contains("Path=/opt/Quorvane App"));
    EXPECT_TRUE(file.permissions() & QFile::ExeOwner);

    ASSERT_TRUE(CreateShortcut(link, program, "/opt/Quorvane App/res/icon.png"));
    // Reopening makes sure the check reads the file that is at the path after the second call.
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(file.readAll()).contains("\nIcon=/opt/Quorvane App/res/icon.png\n"));
}

} // namespace
