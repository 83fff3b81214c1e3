/*
 * Hashes a URL to 32 lower-case hex digits, fit for map keys and lock file names.
 */
#include "download/DownloadKey.h"

#include <QCryptographicHash>

QString DownloadKey(const QString& url)
{
    return QString::fromLatin1(QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Md5).toHex());
}
