/*
 * Checks how desktop entries are split into arguments, looked up and started, against a temporary
 * tree instead of the real system. The fixture replaces PATH with a folder of stub programs and
 * passes its own two entry folders, so what is installed on the machine does not affect the
 * lookup. Tests write entries first and then search by a list of ids.
 */
#include "tools/DesktopTools.h"

#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Field codes such as %U are dropped, and an argument made of nothing else disappears, while
// --x=%f keeps its --x= part. A quoted empty string stays as an argument, and an unterminated
// quote gives an empty list.
TEST(SplitDesktopExec, Rules)
{
    const struct {
        const char* exec;
        QStringList args;
    } cases[] = {
        { "onboard", { "onboard" } },
        { "gnome-control-center network", { "gnome-control-center", "network" } },
        { "nm-connection-editor %U", { "nm-connection-editor" } },
        { "tool --x=%f %i %c %k end", { "tool", "--x=", "end" } },
        { "tool 100%%", { "tool", "100%" } },
        { "\"/opt/my tool/bin\" \"a \\\"b\\\"\" \"\"", { "/opt/my tool/bin", "a \"b\"", "" } },
        { "  spaced   out  ", { "spaced", "out" } },
        { "\"unterminated", {} },
        { "", {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitDesktopExec(QString::fromUtf8(c.exec)), c.args) << c.exec;
}

class DesktopToolsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkpath("bin"));
        ASSERT_TRUE(QDir(dir.path()).mkpath("home/applications"));
        ASSERT_TRUE(QDir(dir.path()).mkpath("system/applications"));
        path = std::make_unique<ScopedEnv>("PATH", (dir.path() + "/bin").toUtf8());
        Program("onboard");
        Program("nm-connection-editor");
        // The order matters: the user's folder comes before the system's, so an entry there takes
        // precedence over one with the same id.
        folders = QStringList { dir.path() + "/home/applications", dir.path() + "/system/applications" };
    }

    // The stub exits at once with success. It needs the execute permission to count as an
    // installed program.
    void Program(const QString& name)
    {
        QFile file(dir.path() + "/bin/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\nexit 0\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // The folder is "home" or "system", whose applications folders SetUp has made. The group
    // header is written here, so the body starts with its keys.
    void Entry(const QString& folder, const QString& id, const QString& body)
    {
        QFile file(dir.path() + "/" + folder + "/applications/" + id + ".desktop");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(("[Desktop Entry]\n" + body).toUtf8());
    }

    QTemporaryDir dir;
    std::unique_ptr<ScopedEnv> path;
    QStringList folders;
};

TEST_F(DesktopToolsTest, FirstUsableEntryInPreferenceOrder)
{
    EXPECT_FALSE(FindDesktopTool(HandwritingToolIds(), folders).Found());

    // Not installed: the program of the Exec line is missing.
    Entry("system", "cellwriter", "Type=Application\nName=CellWriter\nExec=cellwriter --keyboard\n");
    Entry("system", "onboard", "Type=Application\nName=Onboard\nExec=onboard %U\n");
    const TDesktopTool tool = FindDesktopTool(HandwritingToolIds(), folders);
    ASSERT_TRUE(tool.Found());
    EXPECT_EQ(tool.DesktopId, "onboard");
    EXPECT_EQ(tool.Name, "Onboard");
    EXPECT_EQ(tool.Program, dir.path() + "/bin/onboard");
    EXPECT_TRUE(tool.Arguments.isEmpty());

    // The user's own entry hides the system's one.
    Entry("home", "onboard", "Type=Application\nName=Onboard\nHidden=true\nExec=onboard\n");
    // The stub program and the system entry are both still there; Hidden=true in the user's entry
    // alone makes the search come back empty.
    EXPECT_FALSE(FindDesktopTool(HandwritingToolIds(), folders).Found());
}

TEST_F(DesktopToolsTest, NetworkSettings)
{
    // There is no stub for gnome-control-center on PATH, so this entry is not usable and the
    // search has to settle on the other one.
    Entry("system", "gnome-network-panel", "Type=Application\nName=Network\nExec=gnome-control-center network\n");
    // The Exec line in the group [Other] must be ignored. The expected argument --show proves that
    // the line from [Desktop Entry] was taken.
    Entry("system", "nm-connection-editor", "[Other]\nExec=rm -rf x\n[Desktop Entry]\nType=Application\nName=Network Connections\n"
                                            "TryExec=nm-connection-editor\nExec=nm-connection-editor --show\n");
    const TDesktopTool tool = FindDesktopTool(NetworkSettingsToolIds(), folders);
    ASSERT_TRUE(tool.Found());
    EXPECT_EQ(tool.DesktopId, "nm-connection-editor");
    EXPECT_EQ(tool.Arguments, QStringList { "--show" });
    qint64 pid = 0;
    // This really starts a process, the stub script, which does nothing and exits.
    EXPECT_TRUE(StartDesktopTool(tool, &pid));
    EXPECT_GT(pid, 0);
    // A tool that was not found must be refused, not started with an empty program name.
    EXPECT_FALSE(StartDesktopTool(TDesktopTool {}));
}

} // namespace
