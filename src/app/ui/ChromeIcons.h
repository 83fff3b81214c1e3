#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

// The frame's small line pictures, drawn in the given colour: "back", "forward",
// "refresh", "stop", "home", "min", "max", "restore", "close", "skin", "search", "star",
// "go", "menu" and the product logo "logo".
QIcon ChromeIcon(const QString& name, const QColor& color = QColor(0x4a, 0x55, 0x63));
