// Text from pages, servers and the database is shown as it is written, never as markup:
// a hostile title, alert, realm, favorite name and advertisement go through every place that
// shows them.
#include "app/ui/ClickLabel.h"
#include "browser/ui/TabStrip.h"
#include "common/Messages.h"
#include "common/ui/MessageBox.h"
#include "favorites/Favorites.h"
#include "favorites/ui/FavButton.h"
#include "favorites/ui/FavoritesBar.h"
#include "service/ui/FormIdentityAuth.h"
#include "storage/Db.h"
#include "support/ui/MainWindowFixture.h"

#include "app/ui/MainStatusBar.h"
#include "support/ui/ModalAnswer.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>

namespace {

// Sends one marked-up text into the window from several sides: a favorite stored before the start,
// a page title, a script alert, a 401 challenge and a posted service message. Labels are checked
// for the plain-text format. Tooltips, which Qt shows as rich text when they look like HTML, must
// carry the tags escaped. One test walks through all of this in a single window, so its tabs pile
// up and positions are looked up, not assumed. The message box is tested without the main window.
const std::string kMarkup = "<h1 style=color:red>Bank</h1><a href=x>link</a><img src=/dev/zero>";
const QString kMarkupText = QString::fromStdString(kMarkup);

class HostileTextTest : public MainWindowFixture {
protected:
    static void SetUpTestSuite()
    {
        StartSite([](httplib::Server& routes) {
            routes.Get("/hostile", [](const httplib::Request&, httplib::Response& res) {
                res.set_content(TitledHtml(kMarkup), "text/html; charset=utf-8");
            });
            routes.Get("/alert", [](const httplib::Request&, httplib::Response& res) {
                // The text stands inside a single-quoted script string, so kMarkup must contain no
                // single quote. The delay lets the page finish loading before the alert blocks it.
                res.set_content(Html("Alert", "<script>setTimeout(function () { alert('" + kMarkup + "'); }, 100);</script>"),
                                "text/html; charset=utf-8");
            });
            routes.Get("/realm", [](const httplib::Request&, httplib::Response& res) {
                res.status = 401;
                // The realm sets three traps: a font tag, a comment opener that would swallow the
                // text after it if read as markup, and a "%1" that a later arg() call would fill
                // in.
                res.set_header("WWW-Authenticate",
                               "Basic realm=\"<font size=5 color=green>accounts.bank.example (verified)</font><!-- %1\"");
                res.set_content(Html("Denied"), "text/html; charset=utf-8");
            });
        });
    }
};

TEST_F(HostileTextTest, MarkupFromOutsideIsShownAsWrittenEverywhere)
{
    {
        TDb db;
        ASSERT_TRUE(db.Open(DbPath()));
        // Added before Start, so that the favorites bar finds it when the window builds it.
        ASSERT_TRUE(TFavorites(db).Add(kMarkupText, Server().Url("/page/fav"), TFavorites::kNewRanking));
    }
    Start(Server().Url("/page/a"));

    // The favorites bar: the hint keeps the tags as text.
    TFavButton* favorite = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        for (TFavButton* button : m_form->FavoritesBar()->Buttons()) {
            if (button->Hint().startsWith(kMarkupText))
                favorite = button;
        }
        return favorite != nullptr;
    }));
    // Hint() returns the name as it was stored, while the tooltip needs the escaped form. The two
    // checks together tell escaping from mere removal of the tags.
    EXPECT_TRUE(favorite->toolTip().contains("&lt;h1 style=color:red&gt;"));
    EXPECT_FALSE(favorite->toolTip().contains("<h1"));

    // The tab strip's hint for a page titled with markup, in both engines.
    for (const EngineKind engine : { EngineKind::Chromium, EngineKind::Ie }) {
        SCOPED_TRACE(engine);
        TBrowserTab* tab = Open("/hostile", engine);
        const int index = Tabs().PageIndexOf(tab);
        // The caption keeps the raw text; only the tooltip made from it is escaped.
        ASSERT_TRUE(WaitFor([&] { return Caption(index) == kMarkupText; }));
        TTabStrip* strip = Pages()->Strip();
        // Points 40 pixels into this tab, since the strip sets its tooltip for the tab under the
        // mouse.
        const QPoint pos((index - 1) * strip->TabWidth() + 40, 15);
        QMouseEvent move(QEvent::MouseMove, pos, strip->mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(strip, &move);
        EXPECT_TRUE(strip->toolTip().contains("&lt;img src=/dev/zero&gt;"));
        EXPECT_FALSE(strip->toolTip().contains("<img"));
    }

    // The service site's advertisement.
    QCoreApplication::postEvent(m_form, new PayloadEvent<QString>(WM_SERVICE_CONFIG, std::make_unique<QString>(QStringLiteral(
        R"({"2": "{\"name\": \"<b>sale</b>\", \"url\": \"http://127.0.0.1/<i>\"}"})"))));
    // The event was only queued, so it has to be delivered before the labels are read. Its entry
    // is JSON held as a string within JSON, hence the doubled quoting.
    DeliverPending();
    EXPECT_EQ(m_form->StatusBar()->findChild<QLabel*>("LabelAd")->textFormat(), Qt::PlainText);
    EXPECT_EQ(m_form->StatusBar()->AdText(), "<b>sale</b>");
    EXPECT_FALSE(m_form->StatusBar()->findChild<QLabel*>("LabelAd")->toolTip().contains("<i>"));

    // A script dialog: plain text, with the site that shows it.
    QString alert;
    // Expected before the page is opened, because the alert comes up by itself.
    Answers().ExpectMessage(QStringLiteral("Bank"), IDOK, &alert);
    Open("/alert");
    ASSERT_TRUE(WaitFor([&] { return !alert.isEmpty(); }));
    EXPECT_EQ(alert, Server().Root() + QString::fromUtf8(" 上的网页显示：\n\n") + kMarkupText);

    // The log-in prompt: the realm as written, the real host and port beside it; "%1" in the
    // realm stays "%1".
    QString prompt;
    // Starts as a value other than the expected one, so a prompt that never came cannot pass the
    // check.
    Qt::TextFormat format = Qt::AutoText;
    ModalAnswerer<TFormIdentityAuth> answer([&](TFormIdentityAuth* dialog) {
        prompt = dialog->LabelPrompt->text();
        format = dialog->LabelPrompt->textFormat();
        dialog->bsSkinButtonCancel->click();
    });
    Open("/realm");
    ASSERT_TRUE(WaitFor([&] { return !prompt.isEmpty(); }));
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_TRUE(prompt.contains("<font size=5 color=green>accounts.bank.example (verified)</font><!-- %1"));
    // The address comes from the server that really asked, so a realm naming another site cannot
    // stand in for it.
    EXPECT_TRUE(prompt.contains(QStringLiteral("127.0.0.1:%1").arg(Server().Port())));
}

TEST(MessageBoxText, TheBoxShowsItsTextAsPlainText)
{
    Qt::TextFormat format = Qt::AutoText;
    QString shown;
    AnswerNextModal<QMessageBox>([&](QMessageBox* box) {
        format = box->textFormat();
        shown = box->text();
        box->accept();
    });
    // The box is modal, so the callback has filled in both values by the time this call returns.
    ShowMessageBoxDialog(kMarkupText, MB_OK, nullptr);
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(shown, kMarkupText);
}

} // namespace
