#include "support/CoreApp.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

void EnsureCoreApp()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "core_test";
    static char* argv[] = { name, nullptr };
    static QCoreApplication app(argc, argv);
}

bool ProcessEventsUntil(const std::function<bool()>& condition, int timeoutMs)
{
    EnsureCoreApp();
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return condition();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

void ProcessEventsFor(int ms)
{
    ProcessEventsUntil([] { return false; }, ms);
}
