#pragma once

#include <QString>

// True for a scheme that the engines show themselves (web, local files, their own pages);
// a link with any other scheme belongs to a desktop program, which the user must agree to.
bool IsEngineScheme(const QString& scheme);
