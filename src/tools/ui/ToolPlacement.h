#pragma once

class QWidget;

// Places a tool window next to the tool-strip button that opened it: its right edge at the
// button's screen left minus the button's width, its top 25 pixels below the button's top.
// The window is kept on the button's screen.
void PlaceBesideButton(QWidget* window, const QWidget* button);
