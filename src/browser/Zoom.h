#pragma once

// A tab's zoom step, the same for both engines: 0 is normal, zoom in adds 1, zoom out takes
// 1 away down to ZoomStepFloor. The engine applies a raw change of one step per command
// (TabZoom::StepBy) and refuses one beyond its largest zoom, which then is not counted
// either; the labels follow the step, not the engine's factor.

#include <QString>

inline constexpr int ZoomStepFloor = -4;

enum class ZoomCommand { In, Out, Reset };

// The step after the command. Zoom out at the floor leaves the step unchanged.
int ZoomStepAfter(int step, ZoomCommand command);
// Whether the command changes anything for the engine (zoom out at the floor does not).
bool ZoomCommandApplies(int step, ZoomCommand command);

// "页面缩放", "页面缩放(10%)" or "页面缩放(%d%%)".
QString ZoomMenuCaption(int step);
// "100%", "10%" or "%d%%".
QString ZoomStatusLabel(int step);
