/*
 * Redirects the process's home, XDG and temporary folders into one scratch root, and turns
 * unexpected Qt warnings into test failures. The scratch path sits in g_root for the exit handler,
 * and CheckMessage reads the allowed texts and the previous handler from the other two globals.
 */
#include "support/TestProcess.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

QByteArray g_root;
QStringList g_allowed;
QtMessageHandler g_previous = nullptr;

void RemoveRoot()
{
    // QDir takes an empty path as the working directory, which would then be deleted.
    if (!g_root.isEmpty())
        QDir(QString::fromLocal8Bit(g_root)).removeRecursively();
}

void CheckMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (g_previous)
        g_previous(type, context, message);
    if (type != QtWarningMsg && type != QtCriticalMsg)
        return;
    // Page scripts' console output is the page's business, not ours.
    if (context.category && QByteArray(context.category) == "js")
        return;
    // The match is by substring, so an empty entry would let every message through.
    for (const QString& allowed : g_allowed) {
        if (message.contains(allowed))
            return;
    }
    if (::testing::UnitTest::GetInstance()->current_test_info())
        ADD_FAILURE() << "Unexpected Qt warning: " << message.toStdString();
}

} // namespace

void IsolateTestProcess()
{
    const char* tmp = std::getenv("TMPDIR");
    // TMPDIR is read here, before the loop below replaces it.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/qb-test-home.XXXXXX";
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        std::exit(2);
    }
    g_root = QByteArray(pattern.c_str());
    // Registered after g_root was constructed, so it runs before g_root is destroyed.
    std::atexit(RemoveRoot);
    const struct {
        const char* name;
        const char* folder;
    } folders[] = {
        { "HOME", "home" },
        { "XDG_CONFIG_HOME", "home/.config" },
        { "XDG_DATA_HOME", "home/.local/share" },
        { "XDG_CACHE_HOME", "home/.cache" },
        { "XDG_STATE_HOME", "home/.local/state" },
        { "XDG_RUNTIME_DIR", "runtime" },
        { "TMPDIR", "tmp" },
    };
    for (const auto& f : folders) {
        const QByteArray path = g_root + "/" + f.folder;
        QDir().mkpath(QString::fromLocal8Bit(path));
        qputenv(f.name, path);
    }
    // QStandardPaths warns about a runtime folder that others can open.
    QFile::setPermissions(QString::fromLocal8Bit(g_root + "/runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_CONFIG_DIRS", g_root + "/etc-xdg");
    qputenv("XDG_DATA_DIRS", "/usr/local/share:/usr/share");
}

void FailOnQtWarnings(const QStringList& allowed)
{
    g_allowed = allowed;
    g_previous = qInstallMessageHandler(CheckMessage);
}
