/*
 * Pins the exact text that ToJson produces: keys in alphabetical order, no space between tokens,
 * ten fields present even when empty, and the address cut to its main domain.
 */
#include "service/DomainRequest.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

TEST(DomainRequest, SortedCompactTextWithTheMainDomainAndEscapes)
{
    TDomainRequest request;
    request.WebsiteName = QStringLiteral("示例 官网");
    request.Domain = QStringLiteral("https://www.example.com.cn/about/index.html?x=1");
    request.Contacts = QStringLiteral("张三");
    request.ExpireTime = QStringLiteral("5");
    request.Mobile = QStringLiteral("13800000000");
    request.CompanyName = QStringLiteral("A \"B\" C\\D");
    request.CompanyAddress = QStringLiteral("北京/海淀");
    const QString json = request.ToJson();
    // A slash becomes \/, a quote \" and a backslash \\, while Chinese text stays readable.
    // license_num, phone and qq were not set and still appear as empty strings.
    EXPECT_EQ(json,
              QStringLiteral("{\"company_address\":\"北京\\/海淀\",\"company_name\":\"A \\\"B\\\" C\\\\D\","
                             "\"contacts\":\"张三\",\"domain\":\"example.com.cn\",\"expire_time\":\"5\","
                             "\"license_num\":\"\",\"mobile\":\"13800000000\",\"phone\":\"\",\"qq\":\"\","
                             "\"website_name\":\"示例 官网\"}"));
    // And it is JSON that reads back to the same values.
    const QJsonObject back = QJsonDocument::fromJson(json.toUtf8()).object();
    EXPECT_EQ(back.value("company_name").toString(), request.CompanyName);
    EXPECT_EQ(back.size(), 10);
}

TEST(DomainRequest, DomainWithoutSchemeIsReducedToo)
{
    TDomainRequest request;
    // Without a scheme QUrl takes such a text for a path with an empty host, so the host has to be
    // found another way.
    request.Domain = QStringLiteral("www.example.com/path");
    EXPECT_TRUE(request.ToJson().contains(QStringLiteral("\"domain\":\"example.com\"")));
}

} // namespace
