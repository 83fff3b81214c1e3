#pragma once

#include <QString>

// The default browser is the handler of x-scheme-handler/http in the user's mimeapps.list
// ($XDG_CONFIG_HOME, default ~/.config, section [Default Applications]).

// The desktop id of that handler without ".desktop" ("QuorvaneBrowser" once we are the
// default); empty when none is set.
QString GetDefaultBrowserProgId();

// Writes $XDG_DATA_HOME/applications/QuorvaneBrowser.desktop for the program and makes it
// the handler of http and https links, keeping every other line of mimeapps.list. Failures
// are skipped silently.
void SetAsDefaultBrowser(const QString& programPath);

// The start-up check of the "是否默认浏览器" setting: when it is on and another program (or
// none) handles http links, makes this program the default browser. True when it did.
bool CheckDefaultBrowser(bool enabled, const QString& programPath);
