#pragma once

#include <QCoreApplication>

// One QCoreApplication for a core test that needs events (threads deleting themselves,
// queued calls, process notifiers). Created at the first call and kept for the run.
inline QCoreApplication* EnsureCoreApp()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        return app;
    static int argc = 1;
    static char name[] = "core_test";
    static char* argv[] = { name, nullptr };
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return app;
}
