/*
 * Runs a real main window inside the test process and drives it much as a user would. One server
 * is shared by the whole suite, while each test gets its own program folder and database, prepared
 * in SetUp before any window exists. A test writes further settings, calls Start, and then reaches
 * tabs and pages through m_form, so those helpers need a live window. No event loop runs in a test
 * body: posted events, page loads and deletions advance while WaitFor or Pump spins, so an action
 * is followed by a wait.
 */
#pragma once

// The main window end to end: real engines, a temporary program folder with a copy of the
// delivered database, and a local server on 127.0.0.1 that serves
//   /123.html          the built-in home page, titled "首页";
//   /page/<word>       a page titled "Page <word>";
//   /titled?t=<text>   a page titled with the text (UTF-8, percent-encoded in the query);
//   /bare/<word>       a page without a title.

#include "app/ui/FormMain.h"
#include "app/ui/FrameBrowser2.h"
#include "browser/chromium/EngineRuntime.h"
#include "browser/ui/BrowserTab.h"
#include "browser/ui/PageControl.h"
#include "browser/ui/TabManager.h"
#include "common/Messages.h"
#include "common/Paths.h"
#include "storage/Config.h"
#include "storage/Db.h"
#include "support/ScopedEnv.h"
#include "support/TestDb.h"
#include "support/TestServer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <string>

// The condition is checked before any event is processed, so one that already holds returns true
// at once. False means the time ran out, and the caller has to assert on it.
inline bool WaitFor(const std::function<bool()>& done, int timeoutMs = 30000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // A window closed from the test body is deleted here: there is no event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(2);
    }
    return true;
}

// The condition never holds, so the loop processes events until the time is up; the false result
// is expected and dropped.
inline void Pump(int ms)
{
    WaitFor([] { return false; }, ms);
}

inline std::string HtmlEscaped(const std::string& text)
{
    return QString::fromUtf8(text.c_str()).toHtmlEscaped().toStdString();
}

inline std::string TitledHtml(const std::string& title)
{
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + HtmlEscaped(title)
        + "</title></head><body><p>" + HtmlEscaped(title) + "</p></body></html>";
}

// The local site of the main-window tests.
inline void AddMainWindowRoutes(httplib::Server& server)
{
    server.Get("/123.html", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(TitledHtml("首页"), "text/html; charset=utf-8");
    });
    // The pattern must match the whole path and \w takes only letters, digits and underscores:
    // /page/one gives "Page one", while /page/a-b does not match.
    server.Get(R"(/page/(\w+))", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(TitledHtml("Page " + req.matches[1].str()), "text/html; charset=utf-8");
    });
    // The word can go into the page unescaped because \w+ cannot match markup characters.
    server.Get(R"(/bare/(\w+))", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content("<!DOCTYPE html><html><body><p>" + req.matches[1].str() + "</p></body></html>", "text/html");
    });
    // The parameter arrives already percent-decoded, so TitledHtml has to escape it again for
    // HTML.
    server.Get("/titled", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(TitledHtml(req.get_param_value("t")), "text/html; charset=utf-8");
    });
}

// The address of /titled for a title.
inline QString TitledPath(const QString& title)
{
    // Encoding keeps characters such as & from ending the parameter: "a b&c" becomes
    // /titled?t=a%20b%26c. The encoded form is pure ASCII, so Latin-1 loses nothing.
    return QStringLiteral("/titled?t=") + QString::fromLatin1(QUrl::toPercentEncoding(title));
}

class MainWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_server = new TestServer;
        AddMainWindowRoutes(s_server->Routes());
        s_server->Start();
    }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(m_appDir.isValid());
        ASSERT_TRUE(QDir().mkpath(m_appDir.path() + "/dat"));
        m_dbPath = m_appDir.path() + "/dat/data.dat";
        ASSERT_TRUE(QFile::copy(DeliveredDataPath(), m_dbPath));
        // The copy takes over the permissions of its source, so a read-only delivered file would
        // make the writes in Setting fail.
        QFile::setPermissions(m_dbPath, QFile::ReadOwner | QFile::WriteOwner);
        AppDir = m_appDir.path() + "/";
        UserDataDir = m_appDir.path() + "/user/";
        ConfigureEngineProfile(AppDir);
        // Both roots must point at the local server before Start creates the window.
        m_serviceRoot = std::make_unique<ScopedEnv>("QUORVANE_SERVICE_ROOT", Server().Url("/").toUtf8());
        m_updateRoot = std::make_unique<ScopedEnv>("QUORVANE_UPDATE_ROOT", Server().Url("/update/").toUtf8());
        Setting(TConfig::KeyHomePage, QStringLiteral(""));
        Setting(TConfig::KeyBossKeyEnabled, "0");
    }

    void TearDown() override
    {
        // After CloseWindow the pointer is already null and the delete does nothing; otherwise the
        // window is destroyed here, whatever state the test left it in.
        delete m_form.data();
        EXPECT_TRUE(WaitFor([] { return TTabManager::LiveViewCount() == 0; }));
    }

    static TestServer& Server() { return *s_server; }

    // Needs m_dbPath, so it works only once SetUp has copied the database. A failed ASSERT leaves
    // just this helper: the test is marked failed but goes on.
    void Setting(int key, const QString& value)
    {
        TDb db;
        ASSERT_TRUE(db.Open(m_dbPath));
        TConfig config(db);
        ASSERT_TRUE(config.WriteValue(key, value));
    }

    // The window with its start pages loaded.
    TFormMain* Start(std::optional<QString> argument, int expectedTabs)
    {
        m_form = new TFormMain(std::move(argument));
        m_form->show();
        // The count is checked along with AllLoaded because AllLoaded is also true when there are
        // no tabs. On a timeout the test fails but still gets the window back.
        EXPECT_TRUE(WaitFor([&] { return Tabs().VisibleTabCount() == expectedTabs && AllLoaded(); }));
        return m_form;
    }

    // Closes the window as the user does and waits until it is gone.
    void CloseWindow()
    {
        m_form->close();
        // m_form turns null when the window object is destroyed, not when it is merely hidden, so
        // this waits for the real deletion.
        ASSERT_TRUE(WaitFor([&] { return m_form.isNull(); }));
        ASSERT_TRUE(WaitFor([] { return TTabManager::LiveViewCount() == 0; }));
    }

    TTabManager& Tabs() const { return m_form->Tabs(); }
    TPageControl* Pages() const { return Tabs().Pages(); }
    QString Caption(int index) const { return Pages()->Page(index)->Caption; }

    QStringList Captions() const
    {
        QStringList captions;
        // Page indexes of tabs start at 1, so the first caption in the list belongs to page 1.
        for (int i = 1; i <= Tabs().VisibleTabCount(); ++i)
            captions << Caption(i);
        return captions;
    }

    bool AllLoaded() const
    {
        for (const auto& entry : Tabs().Tabs()) {
            if (!entry.second->loaded)
                return false;
        }
        return true;
    }

    TBrowserTab* Open(const QString& path, int engine = 0)
    {
        TBrowserTab* tab = Tabs().OpenInNewTab(Server().Url(path), engine);
        // Waits for every tab, not just the new one, so a tab still loading from an earlier step
        // holds this up too.
        EXPECT_TRUE(WaitFor([&] { return AllLoaded(); }));
        return tab;
    }

    // The event is only queued, and Qt deletes it after delivery, hence the new. The tab is still
    // there on return; wait before checking the result.
    void Close(int index) { QCoreApplication::postEvent(m_form, new MessageEvent(WM_CLOSE_TAB, index)); }

    // Keys go where the user's would: to the widget with the focus.
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = QApplication::focusWidget();
        if (!target || target->window() != m_form)
            target = m_form->Frame()->EditUrl;
        // Printable ASCII keys carry their own character as text, others none: Key_A gives "A",
        // with or without Shift, and Key_Return gives an empty text.
        const QString text = key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde ? QString(QChar(key)) : QString();
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
        QApplication::sendEvent(target, &release);
        Pump(50);
    }

    inline static TestServer* s_server = nullptr;
    QTemporaryDir m_appDir;
    QString m_dbPath;
    std::unique_ptr<ScopedEnv> m_serviceRoot;
    std::unique_ptr<ScopedEnv> m_updateRoot;
    // Does not own the window. It clears itself when the window is deleted, which CloseWindow and
    // TearDown rely on.
    QPointer<TFormMain> m_form;
};
