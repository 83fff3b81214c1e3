#pragma once

#include <QString>

// The key of a download in the maps of running workers and of the manager's rows: the MD5
// of the URL's UTF-8 bytes. Folding non-ASCII characters to "?" first, as the stored keys
// elsewhere do, would give two URLs with different Chinese file names of one length the same
// key, and starting one would stop the other.
QString DownloadKey(const QString& url);
