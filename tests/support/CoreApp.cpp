/*
 * Builds one static QCoreApplication; argc and argv are static too because Qt keeps references to
 * them.
 */
#include "support/CoreApp.h"

void EnsureCoreApp()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "core_test";
    static char* argv[] = { name, nullptr };
    static QCoreApplication app(argc, argv);
}
