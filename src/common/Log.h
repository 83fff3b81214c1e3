#pragma once

#include <QString>

// One line "[QuorvaneBrowser 1.0.0.0]: message" on standard error; there is no log file.
void WriteLog(const QString& message);

// The exact line WriteLog writes, without the line end.
QString FormatLogLine(const QString& message);
