#pragma once

#include <QString>

// Presses and releases Return in the top-level window with this title on the X display of
// $DISPLAY, as a user's key would arrive there, for windows of another process. False when
// no such window is shown.
bool PressReturnInWindow(const QString& title);
