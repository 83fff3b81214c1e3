#pragma once

#include <QPixmap>

// ImageListSearch: 0 360 search, 1 Google, 2 Bing, 3 Baidu; 16 x 16 badges drawn once.
QPixmap SearchEngineIcon(int engine);
