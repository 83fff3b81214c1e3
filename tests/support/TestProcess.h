#pragma once

#include <QStringList>

// Gives this test process folders of its own: HOME and every XDG_* folder point into one
// scratch folder removed at exit, so no test reads or writes the user's configuration and
// no two test processes share a path. Call first thing in main().
void IsolateTestProcess();

// Fails the running test on a Qt warning or critical message, unless the message contains
// one of the allowed texts (known noise of the engines or the platform).
void FailOnQtWarnings(const QStringList& allowed);
