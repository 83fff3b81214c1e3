/*
 * Fills the two lists of a TDomainAuth by hand and checks the three answers drawn from them: the
 * raw lookup, the badge state and the download mark. Certified entries are keyed by main domain,
 * and the second field of the record is the name to display. Each test builds its own object, so
 * no entry carries over to another.
 */
#include "service/DomainAuth.h"

#include <gtest/gtest.h>

namespace {

TEST(DomainAuth, EmptyLookupAnswersUnknownAndLeavesTheName)
{
    TDomainAuth auth;
    // The preset text shows that an Unknown answer does not write to the caller's string, so the
    // name has a meaning only after Certified.
    QString name = "kept";
    EXPECT_EQ(auth.Lookup("http://news.example.com/a", &name), TDomainAuth::Unknown);
    EXPECT_EQ(name, "kept");
}

TEST(DomainAuth, AnswersByMainDomain)
{
    TDomainAuth auth;
    auth.certified.insert("example.com", { "", "示例公司" });
    auth.notCertified << "bad.com.cn";
    QString name;
    EXPECT_EQ(auth.Lookup("https://www.example.com/x", &name), TDomainAuth::Certified);
    EXPECT_EQ(name, "示例公司");
    // com.cn counts as one suffix, so a.b.bad.com.cn is reduced to bad.com.cn and not to com.cn.
    EXPECT_EQ(auth.Lookup("http://a.b.bad.com.cn/", &name), TDomainAuth::NotCertified);
    EXPECT_EQ(auth.Lookup("http://other.org/", &name), TDomainAuth::Unknown);
}

TEST(DomainAuth, BadgeAndDownloadMarkFollowTheLookup)
{
    TDomainAuth auth;
    auth.certified.insert("example.com", { "", "示例公司" });
    auth.notCertified << "bad.com.cn";
    struct Case {
        const char* address;
        bool safe;
        bool danger;
        QString name;
        TDomainAuth::Mark mark;
    };
    // about:blank has no host and must come out like an unlisted site: no badge, no name, mark
    // None.
    const Case cases[] = {
        { "https://shop.example.com/a?b=1", true, false, QStringLiteral("示例公司"), TDomainAuth::Mark::Safe },
        { "http://www.bad.com.cn/setup.exe", false, true, QString(), TDomainAuth::Mark::UnSafe },
        { "http://other.org/", false, false, QString(), TDomainAuth::Mark::None },
        { "about:blank", false, false, QString(), TDomainAuth::Mark::None },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        const TBadgeState badge = auth.Badge(c.address);
        EXPECT_EQ(badge.Safe, c.safe);
        EXPECT_EQ(badge.Danger, c.danger);
        EXPECT_EQ(badge.DisplayName, c.name);
        EXPECT_EQ(auth.DownloadMark(c.address), c.mark);
    }
    // As the program stands nothing fills the lookup: no badge, no mark.
    const TDomainAuth empty;
    EXPECT_FALSE(empty.Badge("https://shop.example.com/").Safe);
    EXPECT_FALSE(empty.Badge("https://shop.example.com/").Danger);
    EXPECT_EQ(empty.DownloadMark("https://shop.example.com/"), TDomainAuth::Mark::None);
}

} // namespace
