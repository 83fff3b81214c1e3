#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Sends SIGTERM to every other process whose command name (/proc/N/comm), executable file
// name or full executable path equals the name, compared without regard to case. Our own
// process is never touched. The result is that of the last signal tried; false when no
// process matched.
bool KillProcessByName(const QString& name);

// Starts another browser process of this executable in the program folder, with the address
// (if any) after "--", so that an address can never be read as one of its switches.
bool StartNewBrowserWindow(const QString& address = QString());

// The ids of the other processes KillProcessByName would signal, in /proc order.
QList<qint64> FindProcessesByName(const QString& name);

// Starts the program with the arguments (no shell in between) in the working folder, or
// in the program's own folder when none is given, and waits until it ends. Its output is
// discarded and its input is empty. Called on the main thread, it keeps handling events
// while it waits. False when the program cannot be started.
bool RunAndWait(const QString& program, const QStringList& arguments = {},
                const QString& workingFolder = {});

// Waits the given milliseconds while handling the events of the calling thread.
void DelayWithMessages(int milliseconds);
