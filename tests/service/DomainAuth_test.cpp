#include "service/DomainAuth.h"

#include <gtest/gtest.h>

namespace {

TEST(DomainAuth, EmptyLookupAnswersUnknownAndLeavesTheName)
{
    TDomainAuth auth;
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
    EXPECT_EQ(auth.Lookup("http://a.b.bad.com.cn/", &name), TDomainAuth::NotCertified);
    EXPECT_EQ(auth.Lookup("http://other.org/", &name), TDomainAuth::Unknown);
}

} // namespace
