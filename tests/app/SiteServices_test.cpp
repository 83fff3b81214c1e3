// The certification badge and the update bar in the running window.
#include "support/ui/MainWindowFixture.h"

#include "app/ui/MainOverlays.h"
#include "common/Url.h"
#include "service/UpdateCheck.h"
#include "service/ui/FormDomainAdd.h"
#include "service/ui/PanelUpdate.h"
#include "service/ui/SiteBadge.h"
#include "support/ui/ModalAnswer.h"

#include <QLabel>
#include <QTcpServer>

namespace {

// The tests share one site, whose update root offers version 0.9. A test that needs another root
// calls UseUpdateRoot before Start, because the check begins with the window.
class SiteServicesTest : public MainWindowFixture {
protected:
    static void SetUpTestSuite()
    {
        // The suite's update root offers another version.
        StartSite([](httplib::Server& routes) {
            routes.Get("/update/ver.html", [](const httplib::Request&, httplib::Response& response) {
                response.set_content(R"({"Version":"0.9","Info":"新版本 <b>0.9</b>"})", "text/html");
            });
        });
    }

    void UseUpdateRoot(const QString& root)
    {
        // Without the reset, make_unique would set the new value while the old ScopedEnv still
        // lives, and the old one's restore would then overwrite the new root.
        m_updateRoot.reset(); // the old value comes back first
        m_updateRoot = std::make_unique<ScopedEnv>("QUORVANE_UPDATE_ROOT", root.toUtf8());
    }

    TPanelUpdate* UpdateBar() const { return m_form->Overlays()->PanelUpdate; }
    TSiteBadge* Badge() const { return Frame()->SiteBadge; }
};

TEST_F(SiteServicesTest, AnOfferShowsTheBarAtTheLeftEdgeAndNoHidesIt)
{
    Start();
    ASSERT_TRUE(WaitFor([&] { return UpdateBar()->isVisible(); }, 15000));
    EXPECT_EQ(UpdateBar()->LabelUpdate->text(), QStringLiteral("新版本 <b>0.9</b>"));
    EXPECT_EQ(UpdateBar()->geometry().topLeft(), QPoint(0, 115));
    // The answers stay reachable in a window narrower than the bar.
    m_form->showNormal();
    m_form->resize(700, 500);
    // The bar takes the new width only after the resize has been processed, so the button is
    // measured once the bar is 700 wide.
    ASSERT_TRUE(WaitFor([&] { return UpdateBar()->width() == 700; }, 5000));
    EXPECT_LE(UpdateBar()->bsSkinButtonUpdateNo->geometry().right(), 700);

    Click(UpdateBar()->bsSkinButtonUpdateNo);
    EXPECT_FALSE(UpdateBar()->isVisible());
    // No turns down the offer and must leave the window running.
    EXPECT_FALSE(m_form->IsClosing());
}

TEST_F(SiteServicesTest, ASilentUpdateServerHoldsUpNeitherTheFirstPageNorTheClose)
{
    // Connections are taken by the system and never answered.
    QTcpServer silent;
    // With no port given the system picks a free one, which serverPort() then puts into the root.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    UseUpdateRoot(QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort()));

    Start();
    // Start has returned while the request is still open, so the first page did not wait for the
    // answer; with no offer in hand the bar stays hidden.
    ASSERT_NE(UpdateBar()->Check(), nullptr);
    EXPECT_TRUE(UpdateBar()->Check()->IsRunning());
    EXPECT_FALSE(UpdateBar()->isVisible());
    Stop(); // breaks the check off
}

TEST_F(SiteServicesTest, TheBadgeFollowsTheCurrentPageAndItsSafeBadgeOpensTheForm)
{
    Start();
    // The lists are keyed by MainDomain, so the two pages must differ in it; under one key the
    // badge could not change between them.
    const QString certified = Server().Url("/page/a");
    const QString dangerous = LocalhostUrl("/page/b");
    TDomainAuth& auth = m_stores.back()->DomainAuth();
    auth.certified.insert(MainDomain(certified), { QString(), QStringLiteral("示例<b>网站</b>") });
    auth.notCertified << MainDomain(dangerous);

    Open("/page/a");
    ASSERT_TRUE(WaitFor([&] { return Badge()->bsSkinPanelSafe->isVisible(); }, 5000));
    EXPECT_EQ(Badge()->LabelSafeName->text(), QStringLiteral("示例<b>网站</b>"));
    EXPECT_FALSE(Badge()->bsSkinPanelDangerWebsite->isVisible());

    Open(dangerous);
    ASSERT_TRUE(WaitFor([&] { return Badge()->bsSkinPanelDangerWebsite->isVisible(); }, 5000));
    EXPECT_FALSE(Badge()->bsSkinPanelSafe->isVisible());

    // Switching back one tab loads nothing, so the badge has to follow the active tab and not just
    // finished loads.
    Pages()->SetActivePageIndex(Pages()->ActivePageIndex() - 1);
    ASSERT_TRUE(WaitFor([&] { return Badge()->bsSkinPanelSafe->isVisible(); }, 5000));
    EXPECT_FALSE(Badge()->bsSkinPanelDangerWebsite->isVisible());

    bool formShown = false;
    // The answer is set up before the click because a modal form holds Click until it is closed;
    // reject() closes it.
    AnswerNextModal<TFormDomainAdd>([&](TFormDomainAdd* form) {
        formShown = form->windowTitle() == QStringLiteral("品牌官网安全认证信息");
        form->reject();
    });
    Click(Badge()->LabelSafeName);
    EXPECT_TRUE(formShown);

    Tabs().OpenOptionsPage();
    ASSERT_TRUE(WaitFor([&] { return !Badge()->bsSkinPanelSafe->isVisible(); }, 5000));
    EXPECT_FALSE(Badge()->bsSkinPanelDangerWebsite->isVisible());
}

} // namespace
