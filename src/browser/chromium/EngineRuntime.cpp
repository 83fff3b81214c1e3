#include "browser/ui/EngineRuntime.h"

#include "browser/chromium/ChromiumDownloads.h"
#include "common/Files.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlScheme>

#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

bool g_profileConfigured = false;

const char RemoteDebuggingSwitch[] = "--remote-debugging-port=";

QString HelperPath()
{
    return QLibraryInfo::location(QLibraryInfo::LibraryExecutablesPath) + "/QtWebEngineProcess";
}

QString ResourcesPath()
{
    return QLibraryInfo::location(QLibraryInfo::DataPath) + "/resources/qtwebengine_resources.pak";
}

bool HasChromiumFlag(const QByteArray& flag)
{
    return qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").split(' ').contains(flag);
}

void AppendChromiumFlag(const QByteArray& flag)
{
    if (HasChromiumFlag(flag))
        return;
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.isEmpty())
        flags += ' ';
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags + flag);
}

// True for an argument that ends the switches: "--" itself or anything not starting with
// "--" (an address). A page's address must never act as a switch.
bool EndsSwitches(const char* argument)
{
    return !argument || std::strcmp(argument, "--") == 0 || std::strncmp(argument, "--", 2) != 0;
}

// The port of an explicit --remote-debugging-port=N, or 0.
int RemoteDebuggingPort(int argc, char** argv)
{
    for (int i = 1; i < argc && argv && !EndsSwitches(argv[i]); ++i) {
        if (std::strncmp(argv[i], RemoteDebuggingSwitch, sizeof(RemoteDebuggingSwitch) - 1) == 0) {
            bool ok = false;
            const int port = QByteArray(argv[i] + sizeof(RemoteDebuggingSwitch) - 1).toInt(&ok);
            return ok && port > 0 && port <= 65535 ? port : 0;
        }
    }
    return 0;
}

bool GpuDisabled(int argc, char** argv)
{
    if (HasChromiumFlag("--disable-gpu"))
        return true;
    for (int i = 1; i < argc && argv && !EndsSwitches(argv[i]); ++i) {
        if (std::strcmp(argv[i], "--disable-gpu") == 0)
            return true;
    }
    return false;
}

QtMessageHandler g_previousHandler = nullptr;

// The engine sets up an OpenGL context of its own as the application is made, even with
// the software scene graph; without a GL integration that only prints a notice.
void DropMissingOpenGlNotice(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("QXcbIntegration: Cannot create platform OpenGL context")))
        return;
    if (g_previousHandler)
        g_previousHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

// Without the GPU the engine draws its pages on the CPU, so the windows need no OpenGL
// either: Qt Quick's scene graph renders in software and no OpenGL context (with a software
// rasteriser's libraries behind it) is set up. An explicit QT_XCB_GL_INTEGRATION is left
// alone.
void ChooseRendering(int argc, char** argv)
{
    if (!GpuDisabled(argc, argv) || !qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION")) {
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        return;
    }
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    qputenv("QT_XCB_GL_INTEGRATION", "none");
    g_previousHandler = qInstallMessageHandler(DropMissingOpenGlNotice);
}

} // namespace

void InitEngineRuntime(int argc, char** argv)
{
    QWebEngineUrlScheme local("local");
    local.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    local.setFlags(QWebEngineUrlScheme::LocalScheme);
    QWebEngineUrlScheme::registerScheme(local);

    ChooseRendering(argc, argv);

    AppendChromiumFlag("--lang=zh-CN");
    // Tabs of one site share a renderer, as Chromium allows: ten tabs of a site cost one
    // process instead of ten. Different sites still get processes of their own.
    AppendChromiumFlag("--process-per-site");
    if (geteuid() == 0)
        AppendChromiumFlag("--no-sandbox");

    // The engine listens only when the user asked for it, and then only on the loopback.
    const QByteArray debugging = RemoteDebuggingSetting(argc, argv);
    if (!debugging.isEmpty())
        qputenv("QTWEBENGINE_REMOTE_DEBUGGING", debugging);
    else
        qunsetenv("QTWEBENGINE_REMOTE_DEBUGGING");
}

QByteArray RemoteDebuggingSetting(int argc, char** argv)
{
    const int port = RemoteDebuggingPort(argc, argv);
    return port ? QByteArray("127.0.0.1:") + QByteArray::number(port) : QByteArray();
}

void ConfigureEngineProfile(const QString& appDir)
{
    if (g_profileConfigured)
        return;
    g_profileConfigured = true;

    QWebEngineProfile* profile = QWebEngineProfile::defaultProfile();
    const QString cache = appDir + "cache/";
    MakePrivateFolder(cache);
    profile->setCachePath(cache);
    // Cookies and site data live in the same folder, so clearing it clears them too.
    profile->setPersistentStoragePath(cache + "storage");
    profile->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
    // Every request asks for Simplified Chinese. Set on the profile, not by a request
    // interceptor, whose calls would put every request of every page through this thread.
    profile->setHttpAcceptLanguage("zh-CN");
    // As Chromium ships: a local page reads no other local file and sends nothing away.
    profile->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    profile->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    RouteChromiumDownloads(profile);
}

bool EngineProfileConfigured()
{
    return g_profileConfigured;
}

bool CheckEngineInstallation(QString* error)
{
    QStringList missing;
    const QFileInfo helper(HelperPath());
    if (!helper.isFile() || !helper.isExecutable())
        missing << HelperPath();
    if (!QFileInfo(ResourcesPath()).isFile())
        missing << ResourcesPath();
    if (missing.isEmpty())
        return true;
    if (error) {
        *error = QString::fromUtf8("Chromium内核未正确安装，缺少：%1\n"
                                   "The Chromium engine (Qt WebEngine) is not installed correctly; missing: %1\n"
                                   "请安装 / please install: libqt5webenginecore5 libqt5webengine-data")
                     .arg(missing.join(", "));
    }
    return false;
}

bool IsEngineSubprocess(int argc, char** argv)
{
    for (int i = 1; i < argc && argv && !EndsSwitches(argv[i]); ++i) {
        if (std::strncmp(argv[i], "--type=", 7) == 0)
            return true;
    }
    return false;
}

int RunEngineSubprocess(int argc, char** argv)
{
    const QByteArray helper = QFile::encodeName(HelperPath());
    std::vector<char*> args;
    args.push_back(const_cast<char*>(helper.constData()));
    for (int i = 1; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    execv(helper.constData(), args.data());
    return 127;
}
