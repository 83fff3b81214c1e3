#pragma once

#include <QByteArray>

// Stricter than the header check of the core: the bytes pass it and decode to a picture
// with the installed image readers (any thread). For TFavIconDownload::SetValidator.
bool DecodesAsIcon(const QByteArray& data);
