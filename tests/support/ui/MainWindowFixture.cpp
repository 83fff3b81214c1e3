/*
 * Runs the main window against a local HTTP site and a scratch program folder. SetUp copies the
 * database and resources there, points paths and environment variables at them, and writes the
 * starting settings. A test then creates the window with Start or NewForm and drives it through
 * the helpers, which act on the window in m_form. The site is shared by the tests of a suite,
 * while the window and its stores last for one test. TearDown removes them and reports expected
 * questions that never came.
 */
#include "support/ui/MainWindowFixture.h"

#include "browser/ui/EngineRuntime.h"
#include "browser/ui/TabView.h"
#include "common/Messages.h"
#include "common/Paths.h"
#include "common/Text.h"
#include "favorites/BuiltInFavorites.h"
#include "storage/Config.h"
#include "storage/Db.h"
#include "support/TestDb.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QUrl>

namespace {

// Created by the first Server() call or by StartSite, and kept until the suite ends.
TestServer* g_site = nullptr;

std::string Escaped(const std::string& text)
{
    return QString::fromUtf8(text.c_str()).toHtmlEscaped().toStdString();
}

void AddRoutes(httplib::Server& server)
{
    server.Get("/123.html", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(Html("首页"), "text/html; charset=utf-8");
    });
    // The pattern takes one word: /page/a1 is titled "Page a1", while /page/a-b does not match.
    server.Get(R"(/page/(\w+))", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(Html("Page " + req.matches[1].str()), "text/html; charset=utf-8");
    });
    // A page without a title element.
    server.Get(R"(/bare/(\w+))", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content("<!DOCTYPE html><html><body><p>" + req.matches[1].str() + "</p></body></html>", "text/html");
    });
    server.Get("/titled", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(TitledHtml(req.get_param_value("t")), "text/html; charset=utf-8");
    });
    // Opens its popup during loading, without a click.
    server.Get("/opener", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(Html("Opener", "<script>window.open('/page/popup');</script>"), "text/html; charset=utf-8");
    });
}

} // namespace

// The arguments are inserted as they stand, so text with markup characters must be escaped first,
// as TitledHtml does.
std::string Html(const std::string& title, const std::string& body, const std::string& head)
{
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title + "</title>" + head + "</head><body>"
        + body + "</body></html>";
}

std::string TitledHtml(const std::string& text)
{
    return Html(Escaped(text), "<p>" + Escaped(text) + "</p>");
}

// Encoding keeps characters such as & from ending the parameter: "a b&c" gives
// /titled?t=a%20b%26c.
QString TitledPath(const QString& title)
{
    return QStringLiteral("/titled?t=") + QString::fromLatin1(QUrl::toPercentEncoding(title));
}

void AddMainWindowRoutes(httplib::Server& server)
{
    AddRoutes(server);
}

// Replaces a running site, so addresses built from the earlier one may carry a stale port. httplib
// uses the first route that matches, so addRoutes cannot override a path the standard routes
// already serve.
void MainWindowFixture::StartSite(const std::function<void(httplib::Server&)>& addRoutes)
{
    delete g_site;
    g_site = new TestServer;
    AddMainWindowRoutes(g_site->Routes());
    if (addRoutes)
        addRoutes(g_site->Routes());
    g_site->Start();
}

void MainWindowFixture::TearDownTestSuite()
{
    delete g_site;
    g_site = nullptr;
}

TestServer& MainWindowFixture::Server()
{
    if (!g_site)
        StartSite();
    return *g_site;
}

QString MainWindowFixture::LocalhostUrl(const QString& path)
{
    return QStringLiteral("http://localhost:%1%2").arg(Server().Port()).arg(path);
}

void MainWindowFixture::SetUp()
{
    // The trailing slash matters: PrepareAppDir appends "update/" straight to this address.
    PrepareAppDir(Server().Url("/"));
}

// A failed ASSERT leaves just this function, but when SetUp is the caller, gtest sees the fatal
// failure and skips the test body.
void MainWindowFixture::PrepareAppDir(const QString& serviceRoot)
{
    ASSERT_TRUE(m_appDir.isValid());
    const QString root = ProgramDir();
    ASSERT_TRUE(QDir().mkpath(root + "dat"));
    ASSERT_TRUE(QDir().mkpath(root + "res"));
    m_dbPath = root + "dat/data.dat";
    ASSERT_TRUE(QFile::copy(DeliveredDataPath(), m_dbPath));
    // The copy inherits the original's permissions, and Setting() below has to write to it.
    QFile::setPermissions(m_dbPath, QFile::ReadOwner | QFile::WriteOwner);
    const QString delivered = QStringLiteral(QB_TEST_APP_DIR) + "res/";
    for (const QString& name : QDir(delivered).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(delivered + name, root + "res/" + name));

    // The default download folder goes below the desktop's download folder: keep it here.
    ASSERT_TRUE(QDir().mkpath(root + "config"));
    // QStandardPaths looks for this file in XDG_CONFIG_HOME, which is pointed at the folder once
    // the file is complete.
    QFile userDirs(root + "config/user-dirs.dirs");
    ASSERT_TRUE(userDirs.open(QIODevice::WriteOnly));
    userDirs.write("XDG_DOWNLOAD_DIR=\"" + (root + "downloads").toUtf8() + "\"\n");
    userDirs.close();
    m_configHome = std::make_unique<ScopedEnv>("XDG_CONFIG_HOME", (root + "config").toUtf8());

    // Both paths end in a slash because file names are appended to them directly.
    AppDir = root;
    UserDataDir = root + "user/";
    ConfigureEngineProfile(AppDir);
    // The built-in favorites lead off this machine: their icons are in place already, so
    // the window never fetches them.
    ASSERT_TRUE(QDir().mkpath(UserDataDir));
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::gray);
    for (const QJsonValue& favorite : ParseBuiltInFavorites(BuiltInFavoritesJson()))
        icon.save(UserDataDir + FaviconFileName(favorite.toObject().value("fav_url").toString()), "PNG");
    m_serviceRoot = std::make_unique<ScopedEnv>("QUORVANE_SERVICE_ROOT", serviceRoot.toUtf8());
    m_updateRoot = std::make_unique<ScopedEnv>("QUORVANE_UPDATE_ROOT", (serviceRoot + "update/").toUtf8());
    Setting(TConfig::KeyHomePage, QStringLiteral(""));
    Setting(TConfig::KeyBossKeyEnabled, "0");
    // The delivered data clears traces at every exit; tests that need it say so.
    Setting(TConfig::KeyClearOnExit, "0");
}

void MainWindowFixture::TearDown()
{
    // The window goes before the stores it was built with. After Stop() the pointer is null and
    // the delete does nothing.
    delete m_form.data();
    m_stores.clear();
    // The count is not tied to one window, so a view left over here would disturb the next test's
    // count.
    EXPECT_TRUE(WaitFor([] { return TTabManager::LiveViewCount() == 0; }));
    EXPECT_EQ(Answers().Unmet().toStdString(), "");
}

// Needs m_dbPath, so it can be called once PrepareAppDir has copied the database. It writes
// through a TDb of its own, not the shared instance.
void MainWindowFixture::Setting(int key, const QString& value)
{
    TDb db;
    ASSERT_TRUE(db.Open(m_dbPath));
    TConfig config(db);
    ASSERT_TRUE(config.WriteValue(key, value));
}

TFormMain* MainWindowFixture::Start(std::optional<QString> argument, int expectedTabs)
{
    NewForm(std::move(argument));
    m_form->show();
    // The tab count is checked as well because AllLoaded() is also true when there are no tabs. On
    // a time-out the failure is recorded and the window is still returned.
    EXPECT_TRUE(WaitFor([&] { return Tabs().VisibleTabCount() == expectedTabs && AllLoaded(); }));
    return m_form;
}

// Builds the window without showing it or waiting for pages; m_form follows the newest window from
// here on.
TFormMain* MainWindowFixture::NewForm(std::optional<QString> argument)
{
    // An earlier window of the test may still be there: its stores stay until the test ends.
    m_stores.push_back(std::make_unique<TBrowserStores>(TDb::Instance(), TAppPaths { AppDir, UserDataDir }));
    m_form = new TFormMain(*m_stores.back(), std::move(argument));
    return m_form;
}

void MainWindowFixture::Stop()
{
    m_form->close();
    // m_form turns null when the closed window is deleted, which WaitFor brings about by sending
    // deferred deletions. Helpers that use the window need a new one after this.
    EXPECT_TRUE(WaitFor([&] { return m_form.isNull(); }));
    EXPECT_TRUE(WaitFor([] { return TTabManager::LiveViewCount() == 0; }));
}

TTabManager& MainWindowFixture::Tabs() const
{
    return m_form->Tabs();
}

TPageControl* MainWindowFixture::Pages() const
{
    return Tabs().Pages();
}

TFrameBrowser2* MainWindowFixture::Frame() const
{
    return m_form->Frame();
}

QString MainWindowFixture::Caption(int index) const
{
    return Pages()->Page(index)->Caption;
}

QStringList MainWindowFixture::Captions() const
{
    QStringList captions;
    // Tab pages count from 1: two visible tabs are read from pages 1 and 2.
    for (int i = 1; i <= Tabs().VisibleTabCount(); ++i)
        captions << Caption(i);
    return captions;
}

bool MainWindowFixture::AllLoaded() const
{
    for (const auto& entry : Tabs().Tabs()) {
        if (!entry.second->loaded)
            return false;
    }
    return true;
}

TBrowserTab* MainWindowFixture::Open(const QString& addressOrPath, EngineKind engine)
{
    // A leading slash means a path on the test site; other text is passed on unchanged.
    const QString address = addressOrPath.startsWith('/') ? Server().Url(addressOrPath) : addressOrPath;
    TBrowserTab* tab = Tabs().OpenInNewTab(address, engine);
    // Waits for every tab, not just the new one.
    EXPECT_TRUE(WaitFor([&] { return AllLoaded(); }));
    return tab;
}

// Does not wait for the tab to go, so a test has to do that itself.
void MainWindowFixture::Close(int index)
{
    Tabs().PostClose(index);
}

void MainWindowFixture::Key(Qt::Key key, Qt::KeyboardModifiers modifiers, QWidget* target)
{
    if (!target)
        target = QApplication::focusWidget();
    // Keys meant for another window, even through an explicit target, go to the address field
    // instead.
    if (!target || target->window() != m_form)
        target = Frame()->EditUrl;
    // Key_A gives the text "a", while Ctrl+A and Key_Return give none.
    const QString text = key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde && !(modifiers & Qt::ControlModifier)
        ? QString(QChar(key)).toLower()
        : QString();
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &release);
    // Lets work that the key handlers posted finish before the test looks at the result.
    DeliverPending();
}

void MainWindowFixture::Click(QWidget* widget, QPoint pos)
{
    // A negative x asks for the centre, which is (49, 9) in a widget of 100 by 20.
    if (pos.x() < 0)
        pos = widget->rect().center();
    QMouseEvent press(QEvent::MouseButtonPress, pos, widget->mapToGlobal(pos), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    // The buttons still held are none, as the left one has just gone up.
    QMouseEvent release(QEvent::MouseButtonRelease, pos, widget->mapToGlobal(pos), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// The optional tells "no answer yet" from a script that returned nothing. After 10 s without an
// answer the test fails and an invalid QVariant is returned.
QVariant MainWindowFixture::Script(TabView* view, const QString& script)
{
    // Shared with the callback, which may still come after a time-out.
    auto result = std::make_shared<std::optional<QVariant>>();
    view->Source().RunScript(script, [result](const QVariant& value) { *result = value; });
    EXPECT_TRUE(WaitFor([&] { return result->has_value(); }, 10000));
    return result->value_or(QVariant());
}
