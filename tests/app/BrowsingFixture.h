#pragma once

// The main window end to end for the browsing tests: real engines, a temporary program
// folder with a copy of the delivered database, one local server on 127.0.0.1 for the test
// suite, and a helper that answers the window's modal boxes and dialogs.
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

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <string>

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

inline void Pump(int ms)
{
    WaitFor([] { return false; }, ms);
}

inline std::string Html(const std::string& title, const std::string& body = {}, const std::string& head = {})
{
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title + "</title>" + head + "</head><body>"
        + body + "</body></html>";
}

// Answers every modal widget that comes up (message boxes, dialogs) while it lives; the
// answer function sees the widget and acts on it. Message box texts are recorded.
class ModalAnswerer {
public:
    using Answer = std::function<void(QWidget* modal)>;

    explicit ModalAnswerer(Answer answer)
        : m_answer(std::move(answer))
    {
        m_timer.setInterval(15);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible() || m_busy)
                return;
            m_busy = true;
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                m_texts << box->text();
            m_answer(modal);
            m_busy = false;
        });
        m_timer.start();
    }

    // Clicks the message box's button with that caption ("确定", "取消", "是", "否").
    static bool Click(QWidget* modal, const QString& caption)
    {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box)
            return false;
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == caption) {
                button->click();
                return true;
            }
        }
        return false;
    }

    const QStringList& Texts() const { return m_texts; }

private:
    Answer m_answer;
    QTimer m_timer;
    QStringList m_texts;
    bool m_busy = false;
};

class BrowsingTest : public ::testing::Test {
protected:
    // Routes of the suite's server are added by AddRoutes before it starts.
    static void SetUpServer(const std::function<void(httplib::Server&)>& addRoutes)
    {
        s_server = new TestServer;
        s_server->Routes().Get(R"(/page/(\w+))", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(Html("Page " + req.matches[1].str()), "text/html; charset=utf-8");
        });
        s_server->Routes().Get("/123.html", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(Html("Home"), "text/html; charset=utf-8");
        });
        if (addRoutes)
            addRoutes(s_server->Routes());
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
        QFile::setPermissions(m_dbPath, QFile::ReadOwner | QFile::WriteOwner);
        AppDir = m_appDir.path() + "/";
        UserDataDir = m_appDir.path() + "/user/";
        ConfigureEngineProfile(AppDir);
        m_serviceRoot = std::make_unique<ScopedEnv>("QUORVANE_SERVICE_ROOT", Server().Url("/").toUtf8());
        Setting(TConfig::KeyHomePage, QStringLiteral(""));
        Setting(TConfig::KeyBossKeyEnabled, "0");
    }

    void TearDown() override
    {
        delete m_form.data();
        EXPECT_TRUE(WaitFor([] { return TTabManager::LiveViewCount() == 0; }));
    }

    static TestServer& Server() { return *s_server; }
    // The same server under the name "localhost": another host for the engine rules.
    static QString LocalhostUrl(const QString& path)
    {
        return QStringLiteral("http://localhost:%1%2").arg(Server().Port()).arg(path);
    }

    void Setting(int key, const QString& value)
    {
        TDb db;
        ASSERT_TRUE(db.Open(m_dbPath));
        TConfig config(db);
        ASSERT_TRUE(config.WriteValue(key, value));
    }

    // The window with its start pages loaded.
    TFormMain* Start(std::optional<QString> argument = std::nullopt, int expectedTabs = 1)
    {
        m_form = new TFormMain(std::move(argument));
        m_form->show();
        EXPECT_TRUE(WaitFor([&] { return Tabs().VisibleTabCount() == expectedTabs && AllLoaded(); }));
        return m_form;
    }

    // Closes the window as the user does and waits until it is gone.
    void Stop()
    {
        m_form->close();
        EXPECT_TRUE(WaitFor([&] { return m_form.isNull(); }));
        EXPECT_TRUE(WaitFor([] { return TTabManager::LiveViewCount() == 0; }));
    }

    TTabManager& Tabs() const { return m_form->Tabs(); }
    TPageControl* Pages() const { return Tabs().Pages(); }
    QString Caption(int index) const { return Pages()->Page(index)->Caption; }
    TFrameBrowser2* Frame() const { return m_form->Frame(); }

    bool AllLoaded() const
    {
        for (const auto& entry : Tabs().Tabs()) {
            if (!entry.second->loaded)
                return false;
        }
        return true;
    }

    TBrowserTab* Open(const QString& address, int engine = 0)
    {
        TBrowserTab* tab = Tabs().OpenInNewTab(address, engine);
        EXPECT_TRUE(WaitFor([&] { return AllLoaded(); }));
        return tab;
    }

    // Keys go where the user's would: to the widget with the focus, or to the given one.
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, QWidget* target = nullptr)
    {
        if (!target)
            target = QApplication::focusWidget();
        if (!target || target->window() != m_form)
            target = Frame()->EditUrl;
        const QString text = key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde && !(modifiers & Qt::ControlModifier)
            ? QString(QChar(key)).toLower()
            : QString();
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
        QApplication::sendEvent(target, &release);
        Pump(50);
    }

    // A left click in the middle of a widget.
    static void Click(QWidget* widget, QPoint pos = QPoint(-1, -1))
    {
        if (pos.x() < 0)
            pos = widget->rect().center();
        QMouseEvent press(QEvent::MouseButtonPress, pos, widget->mapToGlobal(pos), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(widget, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, pos, widget->mapToGlobal(pos), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(widget, &release);
    }

    // The page's script result, waited for.
    static QVariant Script(TabView* view, const QString& script)
    {
        QVariant result;
        bool done = false;
        view->Source().RunScript(script, [&](const QVariant& value) {
            result = value;
            done = true;
        });
        WaitFor([&] { return done; }, 10000);
        return result;
    }

    inline static TestServer* s_server = nullptr;
    QTemporaryDir m_appDir;
    QString m_dbPath;
    std::unique_ptr<ScopedEnv> m_serviceRoot;
    QPointer<TFormMain> m_form;
};
