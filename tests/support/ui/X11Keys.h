#pragma once

#include <QString>
#include <QtGlobal>

// Presses and releases Return in the top-level window with this title that the process pid
// shows on the X display of $DISPLAY, as a user's key would arrive there. False when no such
// window is shown or it does not have the focus yet (call again).
bool PressReturnInWindow(const QString& title, qint64 pid);
