#include "common/ui/Rendering.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QString>

#include <cstdio>
#include <cstring>

namespace {

QtMessageHandler g_previousHandler = nullptr;

bool GpuDisabled(int argc, char** argv)
{
    if (qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").split(' ').contains("--disable-gpu"))
        return true;
    // Switches come before the first address; an address never acts as one.
    for (int i = 1; i < argc && argv && argv[i] && std::strncmp(argv[i], "--", 2) == 0; ++i) {
        if (std::strcmp(argv[i], "--disable-gpu") == 0)
            return true;
    }
    return false;
}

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

} // namespace

bool ChooseRendering(int argc, char** argv)
{
    if (!GpuDisabled(argc, argv) || !qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION")) {
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        return false;
    }
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    qputenv("QT_XCB_GL_INTEGRATION", "none");
    g_previousHandler = qInstallMessageHandler(DropMissingOpenGlNotice);
    return true;
}
