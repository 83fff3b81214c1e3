#pragma once

#include <QApplication>

// The application object. Its notify is ApplicationEvents1Exception: an error escaping an
// event handler is logged as "Exception: " + message and the program runs on.
class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// The line written for an error that escaped a handler.
QString ExceptionLogText(const char* what);
// Writes that line with WriteLog; the user sees nothing.
void ApplicationEvents1Exception(const char* what);
