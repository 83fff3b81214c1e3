#pragma once

#include <QByteArray>
#include <QString>

// A file name offered from outside (a page, a server's Content-Disposition) reduced to a
// plain name that can be joined to a folder: the last path part only, no "/" or "\", no
// control characters, never "." or ".."; empty when nothing usable is left.
QString SafeFileName(const QString& offered);

// The file name a Content-Disposition header offers (filename*=UTF-8''... preferred over
// filename=...), already reduced with SafeFileName; empty when it offers none.
QString ContentDispositionFileName(const QByteArray& header);
