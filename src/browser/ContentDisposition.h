#pragma once

#include <QByteArray>
#include <QString>

// The file name a Content-Disposition header suggests (filename* in UTF-8 preferred over
// filename), reduced to a plain name without folder parts; empty when there is none.
QString ContentDispositionFileName(const QByteArray& header);
