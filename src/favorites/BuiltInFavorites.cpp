/*
 * Produces the fixed favorites as compact JSON text and reads such text back into an array.
 */
#include "favorites/BuiltInFavorites.h"

#include "common/Endpoints.h"

#include <QJsonDocument>
#include <QJsonObject>

QString BuiltInFavoritesJson()
{
    // The names are plain char literals decoded with fromUtf8, so the compiler must store them as
    // UTF-8.
    const struct {
        const char* name;
        QString url;
    } entries[] = {
        { "网址导航", HomePageUrl() },
        { "一键装机", QStringLiteral("https://www.wepe.com.cn/") },
        { "U盘装系统", QStringLiteral("https://www.ventoy.net/cn/") },
        { "系统下载", QStringLiteral("https://msdn.itellyou.cn/") },
        { "杀毒软件", QStringLiteral("https://www.huorong.cn/") },
    };
    QJsonArray list;
    for (const auto& e : entries)
        list.append(QJsonObject { { QStringLiteral("fav_name"), QString::fromUtf8(e.name) },
            { QStringLiteral("fav_url"), e.url } });
    return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
}

QJsonArray ParseBuiltInFavorites(const QString& json)
{
    // Malformed text gives a null document, for which isArray is false, so it ends as an empty
    // list like a top-level object does.
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8());
    return doc.isArray() ? doc.array() : QJsonArray();
}
