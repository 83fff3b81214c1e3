// What a hostile page, server or file may not do to the running browser: read local files,
// start desktop programs unasked, flood the history, fake the secure badge, hold the log-in
// prompt, or pass a damaged data file off as working.
#include "app/ui/ClickLabel.h"
#include "common/ui/MessageBox.h"
#include "service/ui/FormIdentityAuth.h"
#include "storage/Db.h"
#include "support/ui/MainWindowFixture.h"
#include "support/ui/ModalAnswer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <atomic>

namespace {

std::atomic<int> g_longRealmAsked { 0 };

const std::string kLongRealm(300, 'r');

// The tests share one site with a page that keeps changing its title, routes that demand a log-in
// and a page that frames two of them. Pages report their outcome through the title, which the
// tests read with Caption.
class UntrustedPagesTest : public MainWindowFixture {
protected:
    static void SetUpTestSuite()
    {
        StartSite([](httplib::Server& routes) {
            // The timer fires every 10 ms and stops at 200, so the run takes about two seconds and
            // ends with the title t200, which the test waits for.
            routes.Get("/titles", [](const httplib::Request&, httplib::Response& res) {
                res.set_content(Html("t0", "<script>var n = 0; var timer = setInterval(function () {"
                                           " document.title = 't' + (++n); if (n == 200) clearInterval(timer); }, 10);"
                                           "</script>"),
                                "text/html; charset=utf-8");
            });
            // Lets only the user name user with the password pa:ss through. The colon inside the
            // password shows that it reaches the server whole, though a colon also parts name and
            // password.
            routes.Get("/longrealm", [](const httplib::Request& req, httplib::Response& res) {
                // "user:pa:ss"
                if (req.get_header_value("Authorization") == "Basic dXNlcjpwYTpzcw==") {
                    res.set_content(Html("Secret"), "text/html; charset=utf-8");
                    return;
                }
                ++g_longRealmAsked;
                res.status = 401;
                res.set_header("WWW-Authenticate", "Basic realm=\"" + kLongRealm + "\"");
                res.set_content(Html("Denied"), "text/html; charset=utf-8");
            });
            // The word in the path becomes the realm, so /realm/first and /realm/second give
            // prompts that can be told apart. No credentials are ever accepted here.
            routes.Get(R"(/realm/(\w+))", [](const httplib::Request& req, httplib::Response& res) {
                res.status = 401;
                res.set_header("WWW-Authenticate", "Basic realm=\"" + req.matches[1].str() + "\"");
                res.set_content(Html("Denied"), "text/html; charset=utf-8");
            });
            routes.Get("/twoprompts", [](const httplib::Request&, httplib::Response& res) {
                res.set_content(Html("Two", "<iframe src=\"/realm/first\"></iframe><iframe src=\"/realm/second\"></iframe>"),
                                "text/html; charset=utf-8");
            });
        });
    }

    // A local page and a secret beside it.
    QString LocalPage(const QString& folder)
    {
        QFile secret(folder + "/secret.txt");
        EXPECT_TRUE(secret.open(QIODevice::WriteOnly));
        secret.write("top secret");
        secret.close();
        QFile page(folder + "/page.html");
        EXPECT_TRUE(page.open(QIODevice::WriteOnly));
        // The request is synchronous, so the script leaves a final title: read: with the text it
        // got, or blocked when the call throws.
        page.write("<html><head><title>Local</title></head><body><script>"
                   "var x = new XMLHttpRequest();"
                   "try { x.open('GET', 'secret.txt', false); x.send(); document.title = 'read:' + x.responseText; }"
                   "catch (e) { document.title = 'blocked'; }"
                   "</script></body></html>");
        page.close();
        return QUrl::fromLocalFile(folder + "/page.html").toString();
    }
};

TEST_F(UntrustedPagesTest, ALocalPageCannotReadAnotherLocalFile)
{
    QTemporaryDir folder;
    const QString page = LocalPage(folder.path());
    Start(Server().Url("/page/a"));
    for (const EngineKind engine : { EngineKind::Chromium, EngineKind::Ie }) {
        SCOPED_TRACE(engine);
        TBrowserTab* tab = Open(page, engine);
        const int index = Tabs().PageIndexOf(tab);
        // The title Local shows before the script has set its own, so the check waits until the
        // caption is neither that nor empty.
        ASSERT_TRUE(WaitFor([&] { return Caption(index) != "Local" && !Caption(index).isEmpty(); }));
        EXPECT_FALSE(Caption(index).contains("top secret")) << Caption(index).toStdString();
    }
}

TEST_F(UntrustedPagesTest, ALinkToADesktopProgramIsOpenedOnlyAfterTheUserAgreed)
{
    // A program of this private desktop that says it opens "qbtest:" links.
    const QString applications = ProgramDir() + "config/../share/applications/";
    ASSERT_TRUE(QDir().mkpath(applications));
    // Points the desktop's lookup of programs at the private folder until the test ends.
    ScopedEnv dataHome("XDG_DATA_HOME", (ProgramDir() + "config/../share").toUtf8());
    QFile entry(applications + "qbtest-opener.desktop");
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    // The command false does nothing but fail, so no real program would start even if the link
    // went through.
    entry.write("[Desktop Entry]\nType=Application\nName=Test Opener\nExec=false %u\n"
                "MimeType=x-scheme-handler/qbtest;\n");
    entry.close();
    QFile mimeapps(ProgramDir() + "config/mimeapps.list");
    ASSERT_TRUE(mimeapps.open(QIODevice::WriteOnly));
    mimeapps.write("[Default Applications]\nx-scheme-handler/qbtest=qbtest-opener.desktop\n");
    mimeapps.close();

    Start(Server().Url("/page/a"));
    QString question;
    // Registered before the script runs, since the question is modal. The answer is No, and
    // question stays empty until the message has been shown, which the wait relies on.
    Answers().ExpectMessage(QStringLiteral("Test Opener"), IDNO, &question);
    TBrowserTab* tab = Open("/page/b", EngineKind::Ie);
    tab->View()->Source().RunScript(QStringLiteral("location.href = 'qbtest:hello';"));
    ASSERT_TRUE(WaitFor([&] { return !question.isEmpty(); }));
    EXPECT_TRUE(question.contains("qbtest:")) << question.toStdString();
    EXPECT_TRUE(question.contains("qbtest:hello"));
    // The page stays where it was.
    EXPECT_EQ(tab->View()->Url(), Server().Url("/page/b"));
}

TEST_F(UntrustedPagesTest, APageRewritingItsTitleWritesTheHistoryAtMostOnceASecond)
{
    Start(Server().Url("/page/a"));
    // TotalChanges is a running total, so it is read after Start to leave the start-up writes out
    // of the difference.
    const int before = TDb::Instance().TotalChanges();
    QElapsedTimer clock;
    clock.start();
    TBrowserTab* tab = Open("/titles");
    const int index = Tabs().PageIndexOf(tab);
    ASSERT_TRUE(WaitFor([&] { return Caption(index) == "t200"; }));
    // The limit grows with the time taken: after 2400 ms it is 2 + 3 = 5 changes.
    const int written = TDb::Instance().TotalChanges() - before;
    // Two hundred titles (about two seconds, longer on a busy machine): one write a second
    // and the last one, not two hundred.
    EXPECT_LE(written, static_cast<int>(clock.elapsed() / 1000) + 3);
    // Without a lower bound, a history that is never written would pass too.
    EXPECT_GE(written, 1);
}

TEST_F(UntrustedPagesTest, ALongRealmIsAskedOnceAndTheCredentialsAreUsed)
{
    Start(Server().Url("/page/a"));
    g_longRealmAsked = 0;
    int asked = 0;
    // The answerer stays active until the test ends, so a repeated prompt would be answered too
    // and raise asked to 2.
    ModalAnswerer<TFormIdentityAuth> answer([&](TFormIdentityAuth* dialog) {
        ++asked;
        dialog->bsSkinEditUserName->setText(QStringLiteral("user"));
        dialog->bsSkinPasswordEdit->setText(QStringLiteral("pa:ss"));
        dialog->bsSkinButtonOK->click();
    });
    TBrowserTab* tab = Tabs().OpenInNewTab(Server().Url("/longrealm"), EngineKind::Chromium);
    const int index = Tabs().PageIndexOf(tab);
    ASSERT_TRUE(WaitFor([&] { return Caption(index) == "Secret"; }));
    EXPECT_EQ(asked, 1);
}

TEST_F(UntrustedPagesTest, ASecondLogInRequestWaitsForTheOpenPrompt)
{
    Start(Server().Url("/page/a"));
    QStringList prompts;
    // Cancelling closes the open prompt and lets the waiting one appear; the text is kept first
    // because it names the realm.
    ModalAnswerer<TFormIdentityAuth> answer([&](TFormIdentityAuth* dialog) {
        prompts << dialog->LabelPrompt->text();
        dialog->bsSkinButtonCancel->click();
    });
    Tabs().OpenInNewTab(Server().Url("/twoprompts"), EngineKind::Ie);
    ASSERT_TRUE(WaitFor([&] { return prompts.size() == 2; }));
    EXPECT_NE(prompts[0], prompts[1]);
    // Either frame may ask first, so the realms are counted and not matched by position.
    EXPECT_TRUE(prompts.filter("first").size() == 1 && prompts.filter("second").size() == 1) << prompts.join('|').toStdString();
}

TEST_F(UntrustedPagesTest, AnUntrustedCertificateShowsNoSecureBadge)
{
    TestServer secure(TestServer::Scheme::Https);
    secure.Routes().Get("/", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(Html("Secure"), "text/html; charset=utf-8");
    });
    secure.Start();
    Start(Server().Url("/page/a"));
    for (const EngineKind engine : { EngineKind::Chromium, EngineKind::Ie }) {
        SCOPED_TRACE(engine);
        Open(secure.Url("/"), engine);
        // Chromium shows its error page under the page's own "https" address.
        if (engine == EngineKind::Chromium) {
            EXPECT_TRUE(Frame()->EditUrl->text().startsWith("https://"));
        }
        // The state of the icon is read from its accessible name. This is the text for a plain
        // address, and it must stay so in either engine.
        EXPECT_EQ(Frame()->ImageUrl->accessibleName(), QString::fromUtf8("网页地址"));
    }
}

TEST_F(UntrustedPagesTest, ADamagedDataFileIsToldOnceAndLeftAsItIs)
{
    // Cut to nothing: it opens as a database without a table.
    QFile file(DbPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.close();
    QString told;
    // Expected before NewForm, because the message may come while the window is being made or
    // shown.
    Answers().ExpectMessage(QString::fromUtf8("无法读取浏览器的数据文件"), IDOK, &told);
    NewForm(Server().Url("/page/a"));
    m_form->show();
    ASSERT_TRUE(WaitFor([&] { return !told.isEmpty(); }));
    EXPECT_TRUE(told.contains(DbPath()));
    // Size 0 shows that no tables were created in the file.
    EXPECT_EQ(QFileInfo(DbPath()).size(), 0);
}

} // namespace
