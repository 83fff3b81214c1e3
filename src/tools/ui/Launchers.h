#pragma once

#include <QtGlobal>

class QWidget;

// "Internet 选项": starts the desktop's own network settings tool, or says that none is
// installed.
void OpenInternetOptions(QWidget* parent);

// "手写": starts an installed handwriting tool or on-screen keyboard, or says that none is
// installed. On X11 its window is placed 489 × 419, its right edge at the button's right
// edge and its top 25 pixels below the button's top, once it appears (within about three
// seconds). The started process's id, 0 when none was started.
qint64 StartHandwritingTool(QWidget* button);

// The messages shown when nothing plays the role.
extern const char* const kNoNetworkSettingsTool;
extern const char* const kNoHandwritingTool;
