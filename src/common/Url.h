#pragma once

#include <QString>

// Address rules that several stores and windows must apply identically. None of them
// decodes percent escapes.

// The host part as typed: "HTTPS://Host.Example:8080/a" gives "Host.Example:8080".
QString UrlHost(const QString& url);

// The address up to and including its last "/" or "\" (a later ":" ends it instead),
// without query or fragment, with "\" given as "/".
QString UrlDirectory(const QString& url);

// The lower-cased address up to and including the first "/" after the host.
QString SiteRoot(const QString& url);

// The registrable domain, lower-cased: "http://news.example.com/s" gives "example.com".
QString MainDomain(const QString& url);

// The absolute address of the page's first "shortcut icon" link, or an empty text.
QString ExtractFaviconUrl(const QString& pageUrl, const QString& html);

// Trims characters up to and including the space at both ends.
QString TrimSpaces(const QString& text);
