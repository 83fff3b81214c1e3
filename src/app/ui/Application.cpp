/*
 * Wraps Qt's event delivery so that an exception ends at this boundary and does not unwind through
 * Qt's event loop.
 */
#include "app/ui/Application.h"

#include "common/Log.h"

#include <exception>

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

QString ExceptionLogText(const char* what)
{
    return QStringLiteral("Exception: ") + QString::fromLocal8Bit(what ? what : "");
}

void ApplicationEvents1Exception(const char* what)
{
    WriteLog(ExceptionLogText(what));
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ApplicationEvents1Exception(error.what());
    } catch (...) {
        ApplicationEvents1Exception("unknown error");
    }
    // Reached only after an exception: the event counts as not handled.
    return false;
}
