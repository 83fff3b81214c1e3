#pragma once

#include <QJsonArray>
#include <QString>

// The service site's start page, also the first built-in favorite.
QString BuiltInHomeAddress();

// The JSON text of the favorites the program carries and never stores: an array of objects
// with "fav_name" and "fav_url".
QString BuiltInFavoritesJson();

// The parsed list; empty when the text is not a JSON array.
QJsonArray ParseBuiltInFavorites(const QString& json);
