/*
 * Supplies the data compiled into the program: a service configuration, a list of default
 * favorites and a list of domains. Each is built as Qt JSON objects and returned as compact JSON
 * text, so a caller has to parse it. The functions keep no state and give the same structure on
 * each call.
 */
#include "app/BuiltIns.h"

#include "common/Endpoints.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const char* const kToolSite = "http://www.dabaicai.com/";
const char* const kShop = "http://www.jd.com/";

QString Compact(const QJsonDocument& document)
{
    return QString::fromUtf8(document.toJson(QJsonDocument::Compact));
}

} // namespace

QString GamesAddress()
{
    // The games page of the hao123 portal.
    return QStringLiteral("http://www.hao123.com/game");
}

QString BuiltInServiceConfig()
{
    // This object goes into the configuration as text, not as a nested object: the value of "2" is
    // a string holding {"name":...,"url":...}. A reader has to parse that string a second time.
    QJsonObject ad;
    ad.insert(QStringLiteral("name"), QStringLiteral("今日特卖"));
    ad.insert(QStringLiteral("url"), QString::fromLatin1(kShop));
    // QJsonObject keeps its keys sorted, so the order of these inserts has no effect on the
    // resulting text.
    QJsonObject config;
    config.insert(QStringLiteral("domain"), QJsonArray());
    config.insert(QStringLiteral("6"), QString::fromLatin1(kToolSite));
    config.insert(QStringLiteral("5"), GamesAddress());
    config.insert(QStringLiteral("4"), QStringLiteral("www.dabaicai.com"));
    config.insert(QStringLiteral("3"), HomePageUrl());
    config.insert(QStringLiteral("2"), Compact(QJsonDocument(ad)));
    config.insert(QStringLiteral("1"), QStringLiteral("res/logo.png"));
    config.insert(QStringLiteral("fav_fix"), QJsonArray());
    config.insert(QStringLiteral("Logo"), QStringLiteral("res/logo.png"));
    return Compact(QJsonDocument(config));
}

QString BuiltInDefaultFavorites()
{
    // Both keys must stay the same for every entry; the array order below is the order in the
    // text.
    const auto entry = [](const QString& name, const QString& url) {
        QJsonObject object;
        object.insert(QStringLiteral("fav_name"), name);
        object.insert(QStringLiteral("fav_url"), url);
        return object;
    };
    const QString tool = QString::fromLatin1(kToolSite);
    QJsonArray list;
    list.append(entry(QStringLiteral("网址导航"), HomePageUrl()));
    list.append(entry(QStringLiteral("一键装机"), tool));
    list.append(entry(QStringLiteral("U盘装系统"), QStringLiteral("http://www.laomaotao.org/")));
    list.append(entry(QStringLiteral("系统下载"), QStringLiteral("http://www.xitongzhijia.net/")));
    list.append(entry(QStringLiteral("杀毒软件"), QStringLiteral("http://www.huorong.cn/")));
    return Compact(QJsonDocument(list));
}

QString BuiltInIeDomains()
{
    QJsonObject entry;
    entry.insert(QStringLiteral("domain"), QStringLiteral("oa.quorvane.cn/"));
    // The single object is wrapped in an array, giving [{"domain":"..."}], so more domains can be
    // added without changing the format.
    return Compact(QJsonDocument(QJsonArray{ entry }));
}
