// The Debian package, when it has been built (cmake --build build --target deb): its
// contents and control data. Installing and removing it changes the machine, so that runs
// only as root and when asked for (CI, or QUORVANE_TEST_DEB_INSTALL=1).
#include "common/Product.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>

#include <unistd.h>

namespace {

// The name contains ProductVersion, so a package left from a build with another version is not
// found and the tests are skipped.
QString DebFile()
{
    return QFileInfo(QStringLiteral(QB_TEST_APP_DIR) + "../quorvane-browser_" + ProductVersion + "_amd64.deb").absoluteFilePath();
}

// Gives the standard output only. A program that crashed is reported as -1 through code, which
// callers may leave out.
QString Output(const QString& program, const QStringList& arguments, int* code = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    // 600000 ms are ten minutes, as an apt-get installation with its downloads also runs through
    // here.
    process.waitForFinished(600000);
    if (code)
        *code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromUtf8(process.readAllStandardOutput());
}

class PackageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping in SetUp keeps the test body from running at all.
        if (!QFileInfo::exists(DebFile()))
            GTEST_SKIP() << "the package is not built";
    }
};

TEST_F(PackageTest, ContentsAndControlData)
{
    const QString contents = Output("dpkg-deb", { "--contents", DebFile() });
    for (const char* path : { "./opt/QuorvaneBrowser/QuorvaneBrowser", "./opt/QuorvaneBrowser/dat/data.dat.delivered",
                              "./opt/QuorvaneBrowser/res/finished.wav",
                              "./usr/share/applications/QuorvaneBrowser.desktop",
                              "./usr/share/icons/hicolor/scalable/apps/QuorvaneBrowser.svg" })
        EXPECT_TRUE(contents.contains(path)) << path;
    // The user's database is never a file of the package: removal must not take it.
    EXPECT_FALSE(contents.contains("./opt/QuorvaneBrowser/dat/data.dat\n"));

    const QString info = Output("dpkg-deb", { "--info", DebFile() });
    EXPECT_TRUE(info.contains("Package: quorvane-browser"));
    EXPECT_TRUE(info.contains(QStringLiteral("Version: ") + ProductVersion));
    EXPECT_TRUE(info.contains("Architecture: amd64"));
    for (const char* dependency : { "libqt5webenginewidgets5", "libqt5webkit5", "fonts-noto-cjk", "libcurl4" })
        EXPECT_TRUE(info.contains(dependency)) << dependency;
    EXPECT_TRUE(info.contains("postinst"));

    // The package path is passed as "$1", with the extra "sh" filling "$0", so the shell never
    // parses the path as code. The -O option makes tar print the file instead of unpacking it.
    const QString postinst = Output("sh", { "-c", "dpkg-deb --ctrl-tarfile \"$1\" | tar -xO ./postinst", "sh", DebFile() });
    EXPECT_TRUE(postinst.contains("x-www-browser"));
    const QString desktop = Output("sh", { "-c", "dpkg-deb --fsys-tarfile \"$1\" | tar -xO ./usr/share/applications/QuorvaneBrowser.desktop", "sh", DebFile() });
    EXPECT_TRUE(desktop.contains("x-scheme-handler/http;x-scheme-handler/https;"));
    EXPECT_TRUE(desktop.contains("text/html"));
}

TEST_F(PackageTest, InstallsAndRemovesLeavingTheUserData)
{
    // Both conditions must hold: root alone, outside CI and without the variable set to 1, still
    // skips.
    if (::geteuid() != 0 || (qEnvironmentVariableIsEmpty("CI") && qEnvironmentVariable("QUORVANE_TEST_DEB_INSTALL") != "1"))
        GTEST_SKIP() << "installs only as root in CI or with QUORVANE_TEST_DEB_INSTALL=1";
    int code = 0;
    // An exit code of 0 means that dpkg knows the package. The test would end by purging it, so an
    // installation that was there before is left alone.
    Output("dpkg-query", { "-W", "quorvane-browser" }, &code);
    if (code == 0)
        GTEST_SKIP() << "the package is installed already";

    // DebFile is an absolute path; the slashes make apt-get take it as a local file instead of a
    // package name.
    Output("apt-get", { "install", "-y", "-q", DebFile() }, &code);
    ASSERT_EQ(code, 0);
    EXPECT_TRUE(QFileInfo("/opt/QuorvaneBrowser/QuorvaneBrowser").isExecutable());
    // The package holds this file only under its ".delivered" name, so the installation itself has
    // to create it.
    EXPECT_TRUE(QFileInfo("/opt/QuorvaneBrowser/dat/data.dat").isFile());
    EXPECT_TRUE(Output("update-alternatives", { "--list", "x-www-browser" }).contains("/opt/QuorvaneBrowser/QuorvaneBrowser"));

    // Removing and purging differ: after this the program and its alternative are gone while the
    // database stays.
    Output("apt-get", { "remove", "-y", "-q", "quorvane-browser" }, &code);
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(QFileInfo::exists("/opt/QuorvaneBrowser/QuorvaneBrowser"));
    EXPECT_TRUE(QFileInfo("/opt/QuorvaneBrowser/dat/data.dat").isFile());
    EXPECT_FALSE(Output("update-alternatives", { "--list", "x-www-browser" }).contains("/opt/QuorvaneBrowser"));

    // Only the purge takes the database and with it the whole folder.
    Output("dpkg", { "--purge", "quorvane-browser" }, &code);
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(QFileInfo::exists("/opt/QuorvaneBrowser"));
}

} // namespace
