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

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        WriteLog(ExceptionLogText(error.what()));
    } catch (...) {
        WriteLog(ExceptionLogText("unknown error"));
    }
    return false;
}
