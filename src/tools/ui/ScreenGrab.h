#pragma once

#include <QImage>
#include <QRect>

// Whether this session lets a program read the screen: not on Wayland (also not through
// XWayland, where other programs' windows come out black).
bool CanGrabScreen();

// The whole desktop, every monitor, in logical pixels: each screen's picture is scaled into
// its place of the virtual desktop. geometry receives the virtual desktop's rectangle.
QImage GrabWholeDesktop(QRect* geometry);
