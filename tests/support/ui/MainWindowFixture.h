#pragma once

// The main window end to end, in process: real engines over a temporary program folder that
// holds a copy of the delivered database and of res/, the desktop's download folder inside
// it, and one local site on 127.0.0.1 for the test suite, which serves
//   /123.html          the built-in home page, titled "首页";
//   /page/<word>       a page titled "Page <word>";
//   /titled?t=<text>   a page titled with the text (UTF-8, percent-encoded in the query);
//   /bare/<word>       a page without a title;
//   /opener            a page that opens /page/popup when it loads;
// and the routes the suite adds.

#include "app/BrowserStores.h"
#include "app/ui/FormMain.h"
#include "app/ui/FrameBrowser2.h"
#include "browser/ui/BrowserTab.h"
#include "browser/ui/PageControl.h"
#include "browser/ui/TabManager.h"
#include "common/Messages.h"
#include "support/ScopedEnv.h"
#include "support/TestServer.h"
#include "support/Wait.h"
#include "support/ui/Answers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <ostream>
#include <vector>

// Test messages name the engine by its stored number.
inline void PrintTo(EngineKind engine, std::ostream* out) { *out << StoredEngine(engine); }
inline std::ostream& operator<<(std::ostream& out, EngineKind engine) { return out << StoredEngine(engine); }

class TabView;

// A page with this title (written as it stands), body and head.
std::string Html(const std::string& title, const std::string& body = {}, const std::string& head = {});
// A page whose title and text are the given text, escaped.
std::string TitledHtml(const std::string& text);
// The path of /titled for a title.
QString TitledPath(const QString& title);
// The site's common routes, for a server of the test's own.
void AddMainWindowRoutes(httplib::Server& server);

class MainWindowFixture : public ::testing::Test {
protected:
    // Starts the suite's site with the common routes and those addRoutes adds; call from
    // SetUpTestSuite. Without it, the first test starts the site with the common routes.
    static void StartSite(const std::function<void(httplib::Server&)>& addRoutes = {});
    static void TearDownTestSuite();
    static TestServer& Server();
    // The same site under the name "localhost": another host for the engine rules.
    static QString LocalhostUrl(const QString& path);

    // The program folder with the suite's site as the service site.
    void SetUp() override;
    // Frees the window, waits until every engine view has gone, and fails on questions the
    // test expected but the program never asked.
    void TearDown() override;

    // The program folder and the shared folders; the service site's pages at serviceRoot
    // (with a trailing "/"). SetUp calls it with the suite's site.
    void PrepareAppDir(const QString& serviceRoot);
    // Written to the window's database before Start.
    void Setting(int key, const QString& value);
    // The window shown, with expectedTabs tabs all loaded.
    TFormMain* Start(std::optional<QString> argument = std::nullopt, int expectedTabs = 1);
    // A main window over freshly opened stores of the test's program folder, not yet shown.
    TFormMain* NewForm(std::optional<QString> argument = std::nullopt);
    // Closes the window as the user does and waits until it and its views are gone.
    void Stop();

    TTabManager& Tabs() const;
    TPageControl* Pages() const;
    TFrameBrowser2* Frame() const;
    QString Caption(int index) const;
    QStringList Captions() const;
    bool AllLoaded() const;
    // A new tab with the address (a path starting with "/" is on the suite's site), loaded.
    TBrowserTab* Open(const QString& addressOrPath, EngineKind engine = EngineKind::Chromium);
    // Asks the window to close the tab at that index, as a click on its close glyph does.
    void Close(int index);

    // Keys go where the user's would: to the widget with the focus (the address box when
    // the focus is outside the window), or to the given one.
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, QWidget* target = nullptr);
    // A left click in the middle of a widget, or at pos.
    static void Click(QWidget* widget, QPoint pos = QPoint(-1, -1));
    // The page's script result, waited for.
    static QVariant Script(TabView* view, const QString& script);

    QString ProgramDir() const { return m_appDir.path() + "/"; }
    QString DbPath() const { return m_dbPath; }

    QTemporaryDir m_appDir;
    QString m_dbPath;
    std::unique_ptr<ScopedEnv> m_serviceRoot;
    std::unique_ptr<ScopedEnv> m_updateRoot;
    std::unique_ptr<ScopedEnv> m_configHome;
    QPointer<TFormMain> m_form;
    std::vector<std::unique_ptr<TBrowserStores>> m_stores;
};
