#pragma once

#include <QString>
#include <QStringList>

// What the installer's command line asks for.
struct TSetupArguments {
    bool Silent = false;
    // The installation folder ending with "/", or empty for the default one.
    QString Folder;
};

// The arguments after the program's own name: "s" (any case) asks for a silent
// installation, and a text longer than three characters names the folder. With two or more
// arguments only the first two count: "s" and a folder in either order, or else the first
// of the two that is long enough is the folder.
TSetupArguments ParseSetupArguments(const QStringList& arguments);
