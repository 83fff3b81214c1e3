/*
 * Exercises the rules that tie a host to the engine that opens it, held both in memory and in the
 * table qb_domain_kernel. RememberEngine changes both, while LookupRule still answers from memory
 * when the database is closed. StoredKernel and RowCount look at the table directly, and Restart
 * drops the memory so that only stored rules remain. The database must be open before
 * TDomainKernel is built, because that loads the rules.
 */
#include "browser/DomainKernel.h"
#include "storage/Db.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

#include <QJsonObject>

namespace {

class DomainKernelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_db.Open(m_file.Path()));
        m_rules = std::make_unique<TDomainKernel>(m_db);
    }

    // The next start: the database reopened and the rules loaded afresh.
    void Restart()
    {
        // The rules work on m_db, so they go before it is closed; what comes back afterwards can
        // only be from the table.
        m_rules.reset();
        m_db.Close();
        ASSERT_TRUE(m_db.Open(m_file.Path()));
        m_rules = std::make_unique<TDomainKernel>(m_db);
    }

    // -1 stands for a failed query or for no single matching row, and so differs from the stored
    // engines 0 and 1.
    qint64 StoredKernel(const QString& domain)
    {
        auto r = m_db.Query("SELECT kernel FROM qb_domain_kernel WHERE domain = ?", { domain });
        return r && r->RowCount() == 1 ? r->Int("kernel") : -1;
    }

    qint64 RowCount()
    {
        auto r = m_db.Query("SELECT COUNT(*) AS n FROM qb_domain_kernel");
        return r ? r->Int("n") : -1;
    }

    // Members are destroyed in reverse order: the rules first, then the database they use, then
    // its file.
    TestDb m_file;
    TDb m_db;
    std::unique_ptr<TDomainKernel> m_rules;
};

TEST_F(DomainKernelTest, DeliveredRuleIsLoaded)
{
    const TKernelInfo rule = m_rules->LookupRule("http://www.quorvane.cn/index.html");
    EXPECT_EQ(rule.domain, "www.quorvane.cn");
    EXPECT_EQ(rule.kernel, EngineKind::Chromium);
}

TEST_F(DomainKernelTest, RememberedEngineAppliesToEveryAddressOfTheHost)
{
    // Blanks, scheme, path and query are cut off; the port and the letter case stay, which gives
    // the key Bank.Example:8443.
    ASSERT_TRUE(m_rules->RememberEngine("  https://Bank.Example:8443/login?x=1  ", EngineKind::Ie));
    EXPECT_EQ(StoredKernel("Bank.Example:8443"), 1);
    struct Case {
        const char* address;
        const char* domain;
        int kernel;
    };
    // The scheme may be missing or in capitals. An empty domain with kernel 0 means that no rule
    // was found, as for the host without its port.
    const Case cases[] = {
        { "http://Bank.Example:8443/other", "Bank.Example:8443", 1 },
        { "HTTPS://Bank.Example:8443", "Bank.Example:8443", 1 },
        { "Bank.Example:8443/typed", "Bank.Example:8443", 1 },
        { "http://bank.example:8443/", "", 0 }, // hosts are case-sensitive
        { "http://Bank.Example/", "", 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        const TKernelInfo rule = m_rules->LookupRule(c.address);
        EXPECT_EQ(rule.domain, c.domain);
        EXPECT_EQ(StoredEngine(rule.kernel), c.kernel);
    }

    const qint64 rows = RowCount();
    ASSERT_TRUE(m_rules->RememberEngine("http://Bank.Example:8443/", EngineKind::Chromium));
    EXPECT_EQ(RowCount(), rows) << "the host's row is updated, not added";
    EXPECT_EQ(StoredKernel("Bank.Example:8443"), 0);
    EXPECT_EQ(m_rules->LookupRule("http://Bank.Example:8443/").kernel, EngineKind::Chromium);
}

TEST_F(DomainKernelTest, HostsDifferingInCaseAreSeparateRules)
{
    ASSERT_TRUE(m_rules->RememberEngine("http://Mixed.example/", EngineKind::Ie));
    ASSERT_TRUE(m_rules->RememberEngine("http://mixed.example/", EngineKind::Chromium));
    Restart();
    EXPECT_EQ(m_rules->LookupRule("http://Mixed.example/").kernel, EngineKind::Ie);
    EXPECT_EQ(m_rules->LookupRule("http://mixed.example/").domain, "mixed.example");
    EXPECT_EQ(m_rules->LookupRule("http://mixed.example/").kernel, EngineKind::Chromium);
}

TEST_F(DomainKernelTest, NonAsciiHostsOfEqualLengthAreSeparateRules)
{
    // Both names have two Chinese characters; a key that replaced those by a placeholder would
    // merge the rules.
    ASSERT_TRUE(m_rules->RememberEngine("http://银行.example/", EngineKind::Ie));
    ASSERT_TRUE(m_rules->RememberEngine("http://新闻.example/", EngineKind::Chromium));
    Restart();
    EXPECT_EQ(m_rules->LookupRule("http://银行.example/a").kernel, EngineKind::Ie);
    EXPECT_EQ(m_rules->LookupRule("http://新闻.example/a").kernel, EngineKind::Chromium);
}

TEST_F(DomainKernelTest, BlankPagesNeverWriteARow)
{
    const qint64 rows = RowCount();
    for (const char* address : { "about:blank", "  ABOUT:Blank ", "", "   " })
        EXPECT_FALSE(m_rules->RememberEngine(address, EngineKind::Ie)) << address;
    EXPECT_EQ(RowCount(), rows);
    EXPECT_TRUE(m_rules->LookupRule("about:blank").domain.isEmpty());
}

TEST_F(DomainKernelTest, BuiltInIeDomainsLiveInMemoryOnly)
{
    const qint64 rows = RowCount();
    // Entries that are no objects or have no domain are skipped, and the call still succeeds. The
    // trailing slash stays in the rule's domain but does not hinder the match.
    ASSERT_TRUE(m_rules->AddBuiltInIeDomains(QString(R"([{"domain": "oa.corp.example/"}, {"other": 1}, 7])")));
    TKernelInfo rule = m_rules->LookupRule("http://oa.corp.example/login.jsp");
    EXPECT_EQ(rule.domain, "oa.corp.example/");
    EXPECT_EQ(rule.kernel, EngineKind::Ie);
    EXPECT_EQ(RowCount(), rows);

    // The user switches the built-in domain back to Chromium: that choice is stored.
    ASSERT_TRUE(m_rules->RememberEngine("http://oa.corp.example/home", EngineKind::Chromium));
    EXPECT_EQ(StoredKernel("oa.corp.example"), 0);

    Restart();
    EXPECT_EQ(m_rules->LookupRule("http://oa.corp.example/").kernel, EngineKind::Chromium);
    // Added after the load, the built-in list overrides the stored Chromium choice in memory.
    m_rules->AddBuiltInIeDomains(QJsonArray { QJsonObject { { "domain", "oa.corp.example/" } } });
    EXPECT_EQ(m_rules->LookupRule("http://oa.corp.example/").kernel, EngineKind::Ie);

    EXPECT_FALSE(m_rules->AddBuiltInIeDomains(QString("{\"domain\": \"x\"}")));
    EXPECT_FALSE(m_rules->AddBuiltInIeDomains(QString("not json")));
}

TEST_F(DomainKernelTest, LongHostIsCutInTheRuleButKeyedByTheWholeHost)
{
    // Both hosts share their first 308 characters, so with the limit at or below that their cut
    // forms are equal and only the whole host tells them apart.
    const QString host = QString(300, 'h') + ".example";
    const QString twin = QString(300, 'h') + ".example.other";
    ASSERT_TRUE(m_rules->RememberEngine("http://" + host + "/page", EngineKind::Ie));
    // The first pass asks the rules in memory, the second those loaded back from the table.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "this run" : "next start");
        const TKernelInfo rule = m_rules->LookupRule("http://" + host + "/");
        EXPECT_EQ(rule.domain, host.left(TDomainKernel::kMaxDomainLength));
        EXPECT_EQ(rule.kernel, EngineKind::Ie);
        EXPECT_TRUE(m_rules->LookupRule("http://" + twin + "/").domain.isEmpty());
        Restart();
    }
}

TEST_F(DomainKernelTest, FailedWriteStillHoldsForThisRun)
{
    // With the database closed nothing can be stored: false reports that, while the rule still
    // goes into memory.
    m_db.Close();
    EXPECT_FALSE(m_rules->RememberEngine("http://offline.example/", EngineKind::Ie));
    EXPECT_EQ(m_rules->LookupRule("http://offline.example/x").kernel, EngineKind::Ie);
    EXPECT_FALSE(m_rules->LoadRules());
    EXPECT_EQ(m_rules->LookupRule("http://offline.example/x").kernel, EngineKind::Ie) << "a failed load keeps the rules";
}

} // namespace
