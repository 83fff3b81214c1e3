#pragma once

#include <QString>

// Shortcuts are XDG desktop entries.

// One argument of an Exec line: always in double quotes, with the characters that the
// desktop-entry rules reserve inside quotes escaped and "%" doubled.
QString DesktopExecArgument(const QString& argument);

// A text as the value of a key: backslash, line breaks and tabs escaped.
QString DesktopEntryValue(const QString& text);

// Writes a desktop entry that starts the program with no arguments in the program's folder.
// Its Name is the shortcut file's name without extension; its Icon is the given icon (a
// file or a theme icon name), or the program's file name without extension as a theme
// icon name. The file is made executable, as desktops ask of launchers they trust.
bool CreateShortcut(const QString& shortcutFile, const QString& program, const QString& icon = {});

// The name of the desktop program that opens links of this scheme ("mailto", "tel"), from the
// default applications of mimeapps.list or else the first program that declares it; empty
// when no program does.
QString SchemeHandlerName(const QString& scheme);
