/*
 * Drives the update bar, the site badge and the domain form with the mouse and key events a user
 * would cause. UpdateBarTest lets the panel check a local server, waits for the result and then
 * uses its buttons. DomainFormTest fills the form, presses OK through a helper that also answers
 * the message box, and compares what the server recorded. The recorded fields are shared with the
 * server's handler and guarded by a mutex. The badge test needs no server, just a filled
 * TDomainAuth.
 */
#include "service/BaseApi.h"
#include "service/UpdateCheck.h"
#include "service/ui/FormDomainAdd.h"
#include "service/ui/FormIdentityAuth.h"
#include "service/ui/PanelUpdate.h"
#include "service/ui/SiteBadge.h"

#include "support/ui/Accessibility.h"
#include "support/ui/ModalAnswer.h"
#include "support/TestServer.h"
#include "support/Wait.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QUrl>

#include <gtest/gtest.h>

#include <mutex>

namespace {

// A left click as the widget receives it.
void Click(QWidget* widget)
{
    const QPoint centre = widget->rect().center();
    QMouseEvent press(QEvent::MouseButtonPress, centre, widget->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // sendEvent returns after the widget has handled the event, so direct effects of a click can
    // be checked without waiting.
    QApplication::sendEvent(widget, &press);
    // The buttons argument gives the state after the event, hence NoButton on a release although
    // the left button caused it.
    QMouseEvent release(QEvent::MouseButtonRelease, centre, widget->mapToGlobal(centre), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// Sends the key straight to the given widget. The event carries no text, so the widget has to
// react to the key code.
void Key(QWidget* widget, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// Handles what is still queued before a screenshot is taken.
void Settle()
{
    DeliverPending();
}

// Screenshots for a person to look at, when QB_SHOT_DIR names a folder.
void Shot(QWidget* widget, const char* name)
{
    const QString folder = qEnvironmentVariable("QB_SHOT_DIR");
    if (!folder.isEmpty())
        widget->grab().save(folder + "/" + name + ".png");
}

class UpdateBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_server.Routes().Get("/new/ver.html", [](const httplib::Request&, httplib::Response& response) {
            // Info has spaces at both ends and bold tags: the bar must drop the spaces and show
            // the tags as ordinary characters.
            response.set_content(R"({"Version":"1.0.0.1","Info":" 新版本 <b>1.0.0.1</b> 已发布 "})", "text/html");
        });
        m_server.Routes().Get("/same/ver.html", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(R"({"Version":"1.0.0.0","Info":"x"})", "text/html");
        });
        m_server.Routes().Get("/silent/ver.html", [this](const httplib::Request&, httplib::Response& response) {
            m_server.Pause(60000);
            response.set_content(R"({"Version":"2.0"})", "text/html");
        });
        m_server.Start();
        m_window.resize(1100, 300);
        m_window.show();
        m_panel = new TPanelUpdate(&m_window);
        m_panel->move(0, 115);
        m_panel->SetProgramFolder(m_folder.path() + "/");
        connect();
    }

    // Separate from SetUp because a test that replaces the panel has to connect the new one as
    // well.
    void connect()
    {
        QObject::connect(m_panel, &TPanelUpdate::CloseRequested, [this] { ++m_closeRequests; });
        QObject::connect(m_panel, &TPanelUpdate::CheckFinished, [this] { m_checked = true; });
    }

    QString Root(const char* folder) const { return m_server.Url(QString::fromLatin1(folder)); }

    // Members are destroyed in reverse order, so the window and its panel go before the folder and
    // the server that a check may still be using.
    TestServer m_server;
    QTemporaryDir m_folder;
    QWidget m_window;
    TPanelUpdate* m_panel = nullptr;
    int m_closeRequests = 0;
    bool m_checked = false;
};

TEST_F(UpdateBarTest, AnOfferShowsThePlainMessageAndYesStartsTheUpdaterAndCloses)
{
    QFile script(m_folder.path() + "/Update");
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The rename makes got appear only when it is completely written. Its relative name also shows
    // that the updater runs in the program folder.
    script.write("#!/bin/sh\nprintf '%s' \"$1\" > got.tmp && mv got.tmp got\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    EXPECT_FALSE(m_panel->isVisible());
    m_panel->StartCheck(Root("/new/"), QStringLiteral("QuorvaneBrowser"));
    ASSERT_TRUE(WaitFor([&] { return m_checked; }, 15000));
    ASSERT_TRUE(m_panel->isVisible());
    EXPECT_EQ(m_panel->LabelUpdate->text(), QStringLiteral("新版本 <b>1.0.0.1</b> 已发布"));
    // Plain text keeps a message from the server from being rendered as rich text.
    EXPECT_EQ(m_panel->LabelUpdate->textFormat(), Qt::PlainText);
    // SetUp only moves the panel, so 1024 by 41 is its own size. The Yes button ends at 902 + 54 =
    // 956, 6 before the No button, which ends at 1016, 8 short of the right edge.
    EXPECT_EQ(m_panel->geometry(), QRect(0, 115, 1024, 41));
    EXPECT_EQ(m_panel->bsSkinButtonUpdateYes->geometry(), QRect(902, 8, 54, 25));
    EXPECT_EQ(m_panel->bsSkinButtonUpdateNo->geometry(), QRect(962, 8, 54, 25));
    Shot(&m_window, "update_bar");

    Click(m_panel->bsSkinButtonUpdateYes);
    // The panel does not close the window itself but asks for it by signal, and the owner decides
    // what closing means.
    EXPECT_EQ(m_closeRequests, 1);
    QFile got(m_folder.path() + "/got");
    // The updater is a separate process, so its file can appear some time after the click has
    // returned.
    ASSERT_TRUE(WaitFor([&] { return got.exists(); }, 10000));
    ASSERT_TRUE(got.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromLatin1(got.readAll()), UpdaterParameters(QStringLiteral("QuorvaneBrowser")));
}

TEST_F(UpdateBarTest, YesWithoutAnUpdaterStillClosesAndNoHides)
{
    m_panel->StartCheck(Root("/new/"), QStringLiteral("QuorvaneBrowser"));
    ASSERT_TRUE(WaitFor([&] { return m_panel->isVisible(); }, 15000));
    m_panel->bsSkinButtonUpdateNo->setFocus();
    // Uses the space bar instead of the mouse, so the No button is shown to work from the keyboard
    // too.
    Key(m_panel->bsSkinButtonUpdateNo, Qt::Key_Space);
    EXPECT_FALSE(m_panel->isVisible());
    EXPECT_EQ(m_closeRequests, 0);

    // Puts up an offer without asking the server. No Update file was written in this test, so the
    // start fails and the close request has to come regardless.
    m_panel->ShowOffer(QStringLiteral("x"), QStringLiteral("p"));
    Click(m_panel->bsSkinButtonUpdateYes);
    EXPECT_EQ(m_closeRequests, 1);
}

TEST_F(UpdateBarTest, ASilentServerNeitherHoldsTheWindowNorShowsABar)
{
    QElapsedTimer timer;
    timer.start();
    m_panel->StartCheck(Root("/silent/"), QStringLiteral("QuorvaneBrowser"));
    // StartCheck must come back without waiting, since the silent route holds its answer for 60000
    // ms.
    EXPECT_LT(timer.elapsed(), 200);
    // The window keeps handling events while the check waits.
    bool ticked = false;
    // A queued call runs when the event loop turns, so ticked becomes true only if the loop is
    // free during the check.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { ticked = true; }, Qt::QueuedConnection);
    EXPECT_TRUE(WaitFor([&] { return ticked; }, 1000));
    EXPECT_FALSE(m_checked);
    EXPECT_FALSE(m_panel->isVisible());

    m_panel->StartCheck(Root("/same/"), QStringLiteral("QuorvaneBrowser")); // a running check is not restarted
    delete m_panel; // closing the window breaks the check off at once
    m_panel = nullptr;
    // Measured from the first StartCheck, so it covers the start, the tick and the deletion
    // together.
    EXPECT_LT(timer.elapsed(), 3000);

    m_panel = new TPanelUpdate(&m_window);
    // The new panel has no connections yet. Without this m_checked would stay false and the wait
    // below would run out.
    connect();
    m_panel->StartCheck(Root("/same/"), QStringLiteral("QuorvaneBrowser"));
    ASSERT_TRUE(WaitFor([&] { return m_checked; }, 15000));
    EXPECT_FALSE(m_panel->isVisible());
}

TEST(SiteBadge, ShowsSafeDangerOrNothingAndOpensTheFormFromTheSafeBadge)
{
    TDomainAuth auth;
    // The tags in the name must appear literally on the badge, as the check for PlainText below
    // confirms.
    auth.certified.insert("example.com", { "", QStringLiteral("示例<b>公司</b>") });
    auth.notCertified << "bad.com.cn";
    QWidget window;
    auto* badge = new TSiteBadge(&window);
    badge->move(10, 10);
    window.resize(400, 60);
    window.show();
    int clicks = 0;
    QObject::connect(badge, &TSiteBadge::SafeClicked, [&] { ++clicks; });

    EXPECT_TRUE(badge->ImageSafe->isVisible()); // until the first update
    EXPECT_FALSE(badge->bsSkinPanelSafe->isVisible());
    EXPECT_FALSE(badge->bsSkinPanelDangerWebsite->isVisible());

    badge->Update(auth, QStringLiteral("https://www.example.com/shop"));
    EXPECT_TRUE(badge->bsSkinPanelSafe->isVisible());
    EXPECT_TRUE(badge->ImageSafe->isVisible());
    EXPECT_FALSE(badge->bsSkinPanelDangerWebsite->isVisible());
    EXPECT_EQ(badge->LabelSafeName->text(), QStringLiteral("示例<b>公司</b>"));
    EXPECT_EQ(badge->LabelSafeName->textFormat(), Qt::PlainText);
    // The badge grows with the name: the first part is the text width plus 10, and the whole is
    // that part plus the width of the second.
    const int nameWidth = QFontMetrics(badge->LabelSafeName->font()).horizontalAdvance(badge->LabelSafeName->text()) + 10;
    EXPECT_EQ(badge->bsSkinPanelSafe1->width(), nameWidth);
    EXPECT_EQ(badge->bsSkinPanelSafe->width(), nameWidth + badge->bsSkinPanelSafe2->width());
    Settle();
    Shot(&window, "badge_safe");
    Click(badge->LabelSafeName);
    Click(badge->LabelSafe);
    Click(badge->ImageSafe);
    badge->bsSkinPanelSafe->setFocus();
    Key(badge->bsSkinPanelSafe, Qt::Key_Return);
    // Three clicks on different parts and one Return key. A part that stayed silent or reported
    // twice would change the total.
    EXPECT_EQ(clicks, 4);

    badge->Update(auth, QStringLiteral("http://dl.bad.com.cn/x.exe"));
    EXPECT_FALSE(badge->bsSkinPanelSafe->isVisible());
    EXPECT_FALSE(badge->ImageSafe->isVisible());
    EXPECT_TRUE(badge->bsSkinPanelDangerWebsite->isVisible());
    // The name of the certified site shown before must not linger behind the danger badge.
    EXPECT_TRUE(badge->LabelSafeName->text().isEmpty());
    Shot(&window, "badge_danger");

    badge->HideBadges();
    EXPECT_FALSE(badge->bsSkinPanelDangerWebsite->isVisible());

    // The program as it stands: the lookup is empty and no badge shows.
    badge->Update(TDomainAuth(), QStringLiteral("https://www.example.com/shop"));
    EXPECT_FALSE(badge->bsSkinPanelSafe->isVisible());
    EXPECT_FALSE(badge->bsSkinPanelDangerWebsite->isVisible());
    EXPECT_FALSE(badge->ImageSafe->isVisible());

    // A null picture stands for no mark, so callers can tell it from the marks that have an image.
    EXPECT_TRUE(DownloadMarkPicture(TDomainAuth::Mark::None).isNull());
    EXPECT_FALSE(DownloadMarkPicture(auth.DownloadMark(QStringLiteral("https://example.com/a.zip"))).isNull());
}

// A service that records what AddDomain received and answers what the test sets.
class DomainFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_server.Routes().Post("/api/index.php", [this](const httplib::Request& request, httplib::Response& response) {
            // Handlers run outside the test's thread, so the recorded fields and m_answer are
            // touched under the lock.
            std::lock_guard<std::mutex> guard(m_lock);
            ++m_calls;
            // A request without the json parameter leaves a null string instead of the text of an
            // earlier call.
            m_json = request.has_param("json") ? QString::fromStdString(request.get_param_value("json")) : QString();
            m_token = QString::fromStdString(request.get_param_value("access_token"));
            response.set_content(m_answer, "application/json");
        });
        m_server.Start();
        // The token holder is set for the whole program, not for one form, and must be in place
        // before a request is sent.
        SetTokenHolder(std::make_shared<TTokenHolder>(TTokenHolder { QStringLiteral("t0k") }));
        m_form = std::make_unique<TFormDomainAdd>(m_server.Url("/"));
        m_form->show();
    }
    // Takes the shared holder away again, so later tests do not inherit this token.
    void TearDown() override { SetTokenHolder(nullptr); }

    void FillRequired()
    {
        // The spaces around the name and the full address are deliberate: the request must carry
        // the trimmed name and example.com.cn.
        m_form->bsSkinEditWebsiteName->setText(QStringLiteral(" 示例官网 "));
        m_form->bsSkinEditDomain->setText(QStringLiteral("https://www.example.com.cn/about/index.html"));
        m_form->bsSkinEditContacts->setText(QStringLiteral("张三"));
        m_form->bsSkinEditMobile->setText(QStringLiteral("13800000000"));
    }

    // Presses "确定" and returns the text of the message box it leads to.
    QString PressOk()
    {
        QString shown;
        // Set up before the click, because a modal box can keep Click from returning until someone
        // answers it.
        AnswerMessageBox(QStringLiteral("确定"), &shown);
        Click(m_form->bsSkinButtonOK);
        // With all required fields filled, the box follows the server's answer and may come later.
        // On a timeout the text stays empty and the caller's comparison fails.
        WaitFor([&] { return !shown.isEmpty(); }, 15000);
        return shown;
    }

    int Calls()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_calls;
    }

    TestServer m_server;
    std::unique_ptr<TFormDomainAdd> m_form;
    std::mutex m_lock;
    int m_calls = 0;
    QString m_json;
    QString m_token;
    // The answer that counts as accepted: the code as the text 00000 together with a true result.
    std::string m_answer = R"({"code":"00000","result":true})";
};

TEST_F(DomainFormTest, EveryControlOfTheServiceWindowsIsNamedAndReachable)
{
    TFormIdentityAuth login;
    QWidget window;
    window.resize(1100, 120);
    auto* update = new TPanelUpdate(&window);
    // The bar stays hidden without an offer, so one is shown to bring its buttons into the
    // inspection.
    update->ShowOffer(QStringLiteral("新版本已发布"), QString());
    window.show();
    m_form->show();
    login.show();
    const std::pair<const char*, QWidget*> windows[] = { { "domain", m_form.get() }, { "login", &login },
        { "update", &window } };
    for (const auto& w : windows) {
        // Joining the list and comparing it with an empty text makes a failure print the controls
        // concerned.
        EXPECT_EQ(UnnamedControls(w.second).join('\n').toStdString(), "") << w.first;
        EXPECT_EQ(UnfocusableControls(w.second).join('\n').toStdString(), "") << w.first;
    }
}

TEST_F(DomainFormTest, OpensWithTodayAndOneYear)
{
    EXPECT_EQ(m_form->windowTitle(), QStringLiteral("品牌官网安全认证信息"));
    EXPECT_EQ(m_form->size(), QSize(375, 363));
    EXPECT_EQ(m_form->bsSkinEditApplyTime->text(), QDate::currentDate().toString("yyyy-MM-dd"));
    EXPECT_TRUE(m_form->bsSkinEditApplyTime->isReadOnly());
    EXPECT_EQ(m_form->bsSkinComboBoxExpireTime->currentText(), QStringLiteral("1"));
    QStringList items;
    for (int i = 0; i < m_form->bsSkinComboBoxExpireTime->count(); ++i)
        items << m_form->bsSkinComboBoxExpireTime->itemText(i);
    EXPECT_EQ(items, QStringList({ "1", "2", "3", "5" }));
    Settle();
    Shot(m_form.get(), "form_domain_add");
}

TEST_F(DomainFormTest, RequiredFieldsAreCheckedInOrderAfterTrimming)
{
    QLineEdit* const fields[] = { m_form->bsSkinEditWebsiteName, m_form->bsSkinEditDomain, m_form->bsSkinEditContacts,
                                  m_form->bsSkinEditMobile };
    const QString messages[] = { QStringLiteral("请输入显示名！"), QStringLiteral("请输入域名！"),
                                 QStringLiteral("请输入联系人！"), QStringLiteral("请输入手机号！") };
    for (QLineEdit* field : fields)
        field->setText(QStringLiteral("   "));
    // The phone number is not required, yet it must be trimmed along with the rest.
    m_form->bsSkinEditPhone->setText(QStringLiteral("  010-1234 "));
    // In round i the fields before i are filled and field i is blank, so message i must appear.
    // Filling field i at the end lets the next press get one field further.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(PressOk(), messages[i]);
        EXPECT_TRUE(fields[i]->text().isEmpty()); // trimmed and written back
        EXPECT_EQ(m_form->focusWidget(), fields[i]);
        fields[i]->setText(QStringLiteral("值"));
    }
    EXPECT_EQ(m_form->bsSkinEditPhone->text(), QStringLiteral("010-1234"));
    // After the last field is filled OK is not pressed again, so no request may have reached the
    // server.
    EXPECT_EQ(Calls(), 0);
    EXPECT_TRUE(m_form->isVisible());
}

TEST_F(DomainFormTest, AcceptedRequestCarriesTheMainDomainAndClosesWithOk)
{
    FillRequired();
    m_form->bsSkinEditCompanyName->setText(QStringLiteral("示例 \"有限\" 公司"));
    // The list holds 1, 2, 3 and 5, so index 3 selects 5 and the request carries "5", not "3" or
    // "4".
    m_form->bsSkinComboBoxExpireTime->setCurrentIndex(3);
    bool answered = false;
    // answered starts as false, so a true value proves both that the signal came and that it
    // reported success.
    QObject::connect(m_form.get(), &TFormDomainAdd::RequestAnswered, [&](bool accepted) { answered = accepted; });
    EXPECT_EQ(PressOk(), QStringLiteral("认证信息添加成功！"));
    EXPECT_TRUE(answered);
    EXPECT_EQ(m_form->result(), QDialog::Accepted);
    EXPECT_FALSE(m_form->isVisible());
    // Held to the end of the test because the fields are read directly. Calls() must not be used
    // from here on: it takes the same mutex, which is not recursive.
    std::lock_guard<std::mutex> guard(m_lock);
    EXPECT_EQ(m_token, QStringLiteral("t0k"));
    EXPECT_TRUE(m_json.contains(QStringLiteral("\"domain\":\"example.com.cn\""))) << m_json.toStdString();
    EXPECT_TRUE(m_json.contains(QStringLiteral("\"company_name\":\"示例 \\\"有限\\\" 公司\""))) << m_json.toStdString();
    EXPECT_TRUE(m_json.contains(QStringLiteral("\"expire_time\":\"5\"")));
    EXPECT_TRUE(m_json.contains(QStringLiteral("\"website_name\":\"示例官网\"")));
}

TEST_F(DomainFormTest, RefusedOrFailedRequestsKeepTheFormOpen)
{
    FillRequired();
    struct Case {
        const char* name;
        std::string answer;
    };
    // Each answer misses part of what acceptance needs. The number 0 is refused as code even with
    // a true result, since the code is expected as text.
    const Case cases[] = {
        { "no result", R"({"code":"00000"})" },
        { "false result", R"({"code":"00000","result":false})" },
        { "number code", R"({"code":0,"result":true})" },
        { "HTML", "<html>error</html>" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // Released before PressOk, because the handler needs the lock to answer; holding it
            // would block the reply until the wait ran out.
            std::lock_guard<std::mutex> guard(m_lock);
            m_answer = c.answer;
        }
        EXPECT_EQ(PressOk(), QStringLiteral("认证信息添加失败！"));
        EXPECT_TRUE(m_form->isVisible());
        // The button must be usable again after a failure, as the next round presses it on the
        // same form.
        EXPECT_TRUE(m_form->bsSkinButtonOK->isEnabled());
    }

    // Without a token holder nothing is sent.
    SetTokenHolder(nullptr);
    // The cases above have already raised the counter, so the comparison is with its present value
    // and not with 0.
    const int before = Calls();
    EXPECT_EQ(PressOk(), QStringLiteral("认证信息添加失败！"));
    EXPECT_EQ(Calls(), before);
    EXPECT_TRUE(m_form->isVisible());
}

} // namespace
