#pragma once

#include <QIcon>
#include <QString>

// Keeps the icon an engine reported for a page in the page's icon cache file (UserDataDir +
// FaviconFileName of the address), so the tab strip and the favorites bar find it as they
// find a fetched one. Written as an ICO of the icon's sizes up to 64 pixels, beside the
// file first and renamed over it when complete. False for a null icon or a failed write.
bool SaveEngineIcon(const QIcon& icon, const QString& iconFile);
