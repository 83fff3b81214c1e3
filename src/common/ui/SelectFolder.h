#pragma once

#include <QString>

class QWidget;

// The folder picker titled "请选择目录...", opened at the initial folder. The chosen folder
// ends with "/"; empty when the user cancels.
QString SelectFolder(QWidget* owner, const QString& initialFolder);
