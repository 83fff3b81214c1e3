#pragma once

#include <QString>
#include <QStringList>

// Outside desktop programs the browser starts for roles the desktop plays: its network
// settings (in place of the Internet options panel) and an on-screen keyboard or
// handwriting tool. They are found by their XDG desktop entries.

struct TDesktopTool {
    QString DesktopId; // file name without ".desktop"; empty when nothing was found
    QString Name;
    QString Program; // the executable, resolved through PATH
    QStringList Arguments; // of the Exec line, field codes removed
    bool Found() const { return !DesktopId.isEmpty(); }
};

// The folders searched, in order of precedence: $XDG_DATA_HOME/applications, then
// "applications" in each of $XDG_DATA_DIRS (default /usr/local/share:/usr/share).
QStringList DesktopApplicationDirs();

// Splits an Exec value into program and arguments as the desktop-entry rules say: quoted
// arguments with their escapes, "%%" as "%", field codes such as %f, %U or %i dropped.
// Empty on a malformed line.
QStringList SplitDesktopExec(const QString& exec);

// The first of the desktop ids (without ".desktop") that has an entry in one of the folders,
// is an application, is not hidden, and whose program exists. An entry in an earlier
// folder hides the same id in later ones.
TDesktopTool FindDesktopTool(const QStringList& desktopIds, const QStringList& folders = DesktopApplicationDirs());

// Network settings of the common desktops, most specific first.
QStringList NetworkSettingsToolIds();
// Handwriting tools first, then on-screen keyboards.
QStringList HandwritingToolIds();

// Starts the tool detached from the browser, without a shell; false when it cannot start.
bool StartDesktopTool(const TDesktopTool& tool, qint64* pid = nullptr);
