#pragma once

#include <QString>

// The addresses and lists the program carries: the built-in service configuration, the
// default favorites and the default IE domains, as the JSON texts the window parses.

QString GamesAddress();
QString BuiltInServiceConfig();
QString BuiltInDefaultFavorites();
QString BuiltInIeDomains();
