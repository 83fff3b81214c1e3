#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

#include "favorites/Favorites.h"

// The bookmark file: Netscape bookmark HTML with the browser's own FAV_POS attribute.

// One anchor of a bookmark file, in document order.
struct TBookmarkEntry {
    QString name;
    QString url;
    int ranking = TFavorites::kNewRanking;
};

// What a bookmark file holds once read: its anchors in document order. Reading and parsing
// touch no store, so they can run on any thread.
struct TBookmarkDocument {
    QVector<TBookmarkEntry> anchors;
    // The encoding the bytes were decoded with ("UTF-8", "GBK", ...).
    QByteArray encoding;
};

// The text of a bookmark file's bytes. A byte-order mark decides first, then a META charset
// near the top; without either the file is UTF-8, with any stray bytes replaced, unless it
// is plainly the legacy Chinese code page (what the Windows browser wrote, without a
// charset): then GBK. encoding, when given, receives the codec's name.
QString DecodeBookmarkBytes(const QByteArray& bytes, QByteArray* encoding = nullptr);

// Parses the HTML as browsers do and collects every anchor with an address. baseUrl
// resolves relative addresses (the file's own location); a scheme address is kept as
// written, blanks at its ends removed. False when the text cannot be parsed.
bool ParseBookmarkHtml(const QString& html, const QString& baseUrl, TBookmarkDocument* document);

// Reads, decodes and parses a bookmark file. False when it cannot be read or parsed.
bool LoadBookmarkFile(const QString& path, TBookmarkDocument* document);

// The file's text for these favorites, lines ended by CR LF, UTF-8, every name and address
// escaped as HTML requires.
QByteArray BookmarkFileText(const TFavList& favorites);
