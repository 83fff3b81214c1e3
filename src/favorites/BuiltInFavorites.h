#pragma once

#include <QJsonArray>
#include <QString>

// The JSON text of the favorites the program carries and never stores: an array of objects
// with "fav_name" and "fav_url". The first is the built-in home address.
QString BuiltInFavoritesJson();

// The parsed list; empty when the text is not a JSON array.
QJsonArray ParseBuiltInFavorites(const QString& json);
