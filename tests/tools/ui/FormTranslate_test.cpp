/*
 * Drives the translation form against a local HTTP server: the fixture starts the server and
 * points QUORVANE_TRANSLATE_ROOT at it before a test body builds its form. A test fills the source
 * memo, clicks the button and checks the result text, the message shown or the form's state. The
 * query text picks the server's reply, so one memo can mix good, malformed and late answers.
 */
#include "tools/ui/FormTranslate.h"

#include "support/ScopedEnv.h"
#include "support/TestServer.h"
#include "support/Wait.h"

#include "common/ui/MessageBox.h"
#include "support/ui/Answers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace {

class FormTranslateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.Routes().Get("/openapi.do", [this](const httplib::Request& request, httplib::Response& response) {
            const std::string q = request.get_param_value("q");
            if (q == "slow") {
                // Held back far longer than the read timeout of 500 that TranslatesEachLine sets,
                // so the line fails by timing out.
                server.Pause(10000);
                return;
            }
            if (q == "broken") {
                response.set_content("not json", "text/plain");
                return;
            }
            response.set_content(R"({"translation":["<b>)" + q + R"(</b>"]})", "application/json");
        });
        server.Start();
        root = std::make_unique<ScopedEnv>("QUORVANE_TRANSLATE_ROOT", server.Root().toUtf8());
    }

    QPlainTextEdit* Memo(TFormTranslate& form, const char* name) { return form.findChild<QPlainTextEdit*>(name); }
    QPushButton* Button(TFormTranslate& form) { return form.findChild<QPushButton*>("bsSkinButtonTranslate"); }

    // Declared before root: members are destroyed in reverse order, so the variable's guard goes
    // first and the server last.
    TestServer server;
    std::unique_ptr<ScopedEnv> root;
};

TEST_F(FormTranslateTest, TranslatesEachLine)
{
    TFormTranslate form("4827305519");
    form.SetReadTimeout(500);
    form.show();
    Memo(form, "bsSkinMemoText")->setPlainText("\n  hello  \n\n broken\nslow\n中文 & more\n\n");
    Button(form)->click();
    // The memo keeps its text with only the two ends trimmed. Each line is trimmed again for its
    // query, so " broken" still reaches the "broken" reply.
    EXPECT_EQ(Memo(form, "bsSkinMemoText")->toPlainText(), "hello  \n\n broken\nslow\n中文 & more");
    EXPECT_FALSE(Button(form)->isEnabled());
    // Five memo lines give four result lines: the blank one is skipped, while "broken" and "slow"
    // each leave an empty line.
    ASSERT_TRUE(WaitFor([&] { return Button(form)->isEnabled(); }, 20000));
    // Failed lines stay as empty lines; the page's markup is text.
    EXPECT_EQ(form.ResultText(), QStringLiteral("<b>hello</b>\n\n\n<b>中文 & more</b>"));
}

TEST_F(FormTranslateTest, EmptyInputAsksForText)
{
    TFormTranslate form("k");
    form.show();
    Memo(form, "bsSkinMemoText")->setPlainText("  \n \n");
    QString shown;
    // Registered before the click, because the box opens and is answered inside click().
    Answers().ExpectMessage(QString(), IDOK, &shown);
    Button(form)->click();
    EXPECT_EQ(shown, QStringLiteral("请输入要翻译的文字！"));
    EXPECT_EQ(form.ResultText(), "");
    EXPECT_TRUE(Button(form)->isEnabled());
}

TEST_F(FormTranslateTest, ClosingDuringTranslationStopsAtOnce)
{
    // The pointer turns null if the form gets destroyed on closing, which makes the final delete
    // harmless.
    QPointer<TFormTranslate> form = new TFormTranslate("k");
    form->show();
    Memo(*form, "bsSkinMemoText")->setPlainText("slow\nhello");
    Button(*form)->click();
    ASSERT_TRUE(form->IsTranslating());
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    // Sent to the memo, not the form, so Escape has to work while a child has the focus.
    QApplication::sendEvent(Memo(*form, "bsSkinMemoText"), &press);
    QApplication::sendEvent(Memo(*form, "bsSkinMemoText"), &release);
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->IsTranslating());
    delete form;
}

TEST_F(FormTranslateTest, CtrlASelectsAMemo)
{
    TFormTranslate form("k");
    form.show();
    QPlainTextEdit* memo = Memo(form, "bsSkinMemoText");
    memo->setPlainText("abc\ndef");
    memo->setFocus();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::ControlModifier);
    QApplication::sendEvent(memo, &press);
    QApplication::sendEvent(memo, &release);
    // Three letters, one paragraph separator and three letters make 7.
    EXPECT_EQ(memo->textCursor().selectedText().size(), 7);
}

} // namespace
