/*
 * Checks how the default browser is read from and written to mimeapps.list, and the desktop entry
 * that goes with it. The fixture points XDG_CONFIG_HOME and XDG_DATA_HOME into a temporary folder,
 * so the tests work on their own files instead of the user's. Most tests write a config text, call
 * the function and compare the resulting file byte for byte, because lines that belong to other
 * programs have to survive.
 */
#include "common/DefaultBrowser.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

class DefaultBrowserTest : public ::testing::Test {
protected:
    QString ConfigFile() const { return m_dir.path() + "/config/mimeapps.list"; }
    QString DesktopFile() const { return m_dir.path() + "/data/applications/QuorvaneBrowser.desktop"; }

    void WriteConfig(const QByteArray& text)
    {
        // QFile does not create parent folders, so without this the open would fail.
        QDir().mkpath(m_dir.path() + "/config");
        QFile file(ConfigFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // Gives an empty array both for an empty file and for one that cannot be opened.
    QByteArray Read(const QString& path) const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Must stay the first member: the two below build their values from its path, and members are
    // initialized in declaration order.
    QTemporaryDir m_dir;
    ScopedEnv m_config { "XDG_CONFIG_HOME", (m_dir.path() + "/config").toUtf8() };
    ScopedEnv m_data { "XDG_DATA_HOME", (m_dir.path() + "/data").toUtf8() };
};

// The id is the first entry of the list without ".desktop": "chromium.desktop;firefox.desktop;"
// gives "chromium". Only the http key under [Default Applications] counts, so in the last case
// a.desktop is passed over for c.desktop.
TEST_F(DefaultBrowserTest, ProgIdOfTheHttpHandler)
{
    const struct {
        const char* config;
        const char* progId;
    } cases[] = {
        { "", "" },
        { "[Default Applications]\nx-scheme-handler/http=firefox-esr.desktop\n", "firefox-esr" },
        { "[Default Applications]\nx-scheme-handler/http = chromium.desktop;firefox.desktop;\n", "chromium" },
        { "[Added Associations]\nx-scheme-handler/http=other.desktop;\n", "" },
        { "[Default Applications]\nx-scheme-handler/https=secure.desktop\n", "" },
        { "[Added Associations]\nx-scheme-handler/http=a.desktop;\n\n[Default Applications]\n"
          "text/html=b.desktop\nx-scheme-handler/http=c.desktop\n",
          "c" },
    };
    for (const auto& c : cases) {
        WriteConfig(c.config);
        EXPECT_EQ(GetDefaultBrowserProgId(), c.progId) << c.config;
    }
    // A missing file must give the same answer as an empty one.
    QFile::remove(ConfigFile());
    EXPECT_EQ(GetDefaultBrowserProgId(), "");
}

// The id comes from the program's file name, so ".../QuorvaneBrowser" is registered as
// QuorvaneBrowser.desktop. Neither the config nor the data folder exists yet, so the call has to
// create them too.
TEST_F(DefaultBrowserTest, SetWithoutAnyFileCreatesBoth)
{
    SetAsDefaultBrowser("/opt/Quorvane App/QuorvaneBrowser");
    EXPECT_EQ(GetDefaultBrowserProgId(), "QuorvaneBrowser");
    EXPECT_EQ(Read(ConfigFile()), "[Default Applications]\n"
                                  "x-scheme-handler/http=QuorvaneBrowser.desktop\n"
                                  "x-scheme-handler/https=QuorvaneBrowser.desktop\n");
    const QString entry = QString::fromUtf8(Read(DesktopFile()));
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\n"));
    // The leading and trailing newlines make sure the text is a complete line and not part of
    // another one.
    EXPECT_TRUE(entry.contains("\nType=Application\n"));
    // The address comes after "--": it can never act as one of the program's switches.
    EXPECT_TRUE(entry.contains("\nExec=\"/opt/Quorvane App/QuorvaneBrowser\" -- %u\n"));
    EXPECT_TRUE(entry.contains("\nMimeType=x-scheme-handler/http;x-scheme-handler/https;text/html;\n"));
}

// The existing http line is replaced where it stands, while the missing https line goes to the end
// of its section, before the blank line. The http line under [Added Associations] has the same key
// but must not change.
TEST_F(DefaultBrowserTest, SetKeepsEveryOtherLine)
{
    WriteConfig("# user's comment\n"
                "[Added Associations]\n"
                "x-scheme-handler/http=firefox.desktop;\n"
                "\n"
                "[Default Applications]\n"
                "text/html=firefox.desktop\n"
                "x-scheme-handler/http=firefox.desktop\n"
                "x-scheme-handler/mailto=thunderbird.desktop\n"
                "\n"
                "[Removed Associations]\n"
                "image/png=gimp.desktop;\n");
    SetAsDefaultBrowser("/opt/q/QuorvaneBrowser");
    EXPECT_EQ(Read(ConfigFile()), "# user's comment\n"
                                  "[Added Associations]\n"
                                  "x-scheme-handler/http=firefox.desktop;\n"
                                  "\n"
                                  "[Default Applications]\n"
                                  "text/html=firefox.desktop\n"
                                  "x-scheme-handler/http=QuorvaneBrowser.desktop\n"
                                  "x-scheme-handler/mailto=thunderbird.desktop\n"
                                  "x-scheme-handler/https=QuorvaneBrowser.desktop\n"
                                  "\n"
                                  "[Removed Associations]\n"
                                  "image/png=gimp.desktop;\n");
    EXPECT_EQ(GetDefaultBrowserProgId(), "QuorvaneBrowser");
}

TEST_F(DefaultBrowserTest, SetAddsTheSectionWhenMissing)
{
    // The text deliberately lacks a final newline: one has to be added first, or the new section
    // header would run on from the gedit line.
    WriteConfig("[Added Associations]\ntext/plain=gedit.desktop;");
    SetAsDefaultBrowser("/opt/q/QuorvaneBrowser");
    EXPECT_EQ(Read(ConfigFile()), "[Added Associations]\n"
                                  "text/plain=gedit.desktop;\n"
                                  "\n"
                                  "[Default Applications]\n"
                                  "x-scheme-handler/http=QuorvaneBrowser.desktop\n"
                                  "x-scheme-handler/https=QuorvaneBrowser.desktop\n");
}

TEST_F(DefaultBrowserTest, FailureIsSilent)
{
    // The data folder is a file: the desktop entry cannot be written, nothing else changes.
    ScopedEnv data("XDG_DATA_HOME", ConfigFile().toUtf8());
    // This turns the path in XDG_DATA_HOME into a regular file, so no applications folder can be
    // made below it. Firefox must remain the default, otherwise the config would name a desktop
    // entry that does not exist.
    WriteConfig("[Default Applications]\nx-scheme-handler/http=firefox.desktop\n");
    SetAsDefaultBrowser("/opt/q/QuorvaneBrowser");
    EXPECT_EQ(GetDefaultBrowserProgId(), "firefox");
}

} // namespace
