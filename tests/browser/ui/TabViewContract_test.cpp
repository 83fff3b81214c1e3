// The same contract for both engine adapters, against a local server on 127.0.0.1.
#include "browser/ui/EngineRuntime.h"
#include "browser/ui/TabView.h"
#include "support/TestServer.h"
#include "support/Wait.h"
#include "support/ui/Answers.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QAuthenticator>
#include <QBuffer>
#include <QClipboard>
#include <QCoreApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <mutex>
#include <optional>
#include <thread>

// Holds both engine adapters to one set of expectations on TabView, running each test once per
// engine and letting GetParam() choose the few values that differ. One ContractServer lives for
// the whole suite, while SetUp gives each test a new host widget and view. A test typically loads
// a page through Open, acts by script, mouse event or interface call, and then polls with WaitFor,
// because the engines answer later through signals and callbacks. Handlers and signal connections
// therefore have to be in place before the action that triggers them.
void PrintTo(EngineKind engine, std::ostream* os)
{
    *os << (engine == EngineKind::Chromium ? "Chromium" : "IE");
}

namespace {

// Both texts go into one arg() call, which fills the places in a single pass. With two chained
// calls, a "%2" inside the title would itself be replaced by the body.
QString Html(const char* title, const char* body)
{
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title></head><body>%2</body></html>")
        .arg(QString::fromUtf8(title), QString::fromUtf8(body));
}

const QColor kSiteIconColor(0x20, 0x80, 0xC0);

// Encodes the icon in memory. PNG is lossless and the picture has one colour, so any pixel taken
// from it later can be compared exactly.
std::string SiteIconPng()
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(kSiteIconColor);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// The routes the contract needs, served on a free port of 127.0.0.1.
class ContractServer : public TestServer {
public:
    // Registers the routes first and calls Start() last, so no request can arrive while the table
    // is still being filled.
    ContractServer()
    {
        // The returned handler keeps only the two pointers and builds the page at request time.
        // They must point to text that lives as long as the server, as the string literals below
        // do.
        auto page = [](const char* title, const char* body) {
            return [title, body](const httplib::Request&, httplib::Response& res) {
                res.set_content(Html(title, body).toStdString(), "text/html; charset=utf-8");
            };
        };
        // The capitals of the marker serve the case-sensitive searches, and the Chinese words show
        // whether a saved page kept its encoding.
        Routes().Get("/one", page("Page One", "<p>first QB_MARKER_ONE page 第一页</p><a href=\"/two\">next</a>"));
        // Fixed block sizes make the click points predictable. With the usual 8 pixel body margin
        // the link covers y 8 to 68 and the image y 68 to 168.
        Routes().Get("/menu", page("Menu",
            "<a id=\"link\" href=\"/two\" style=\"display:block;width:300px;height:60px\">link</a>"
            "<img src=\"/pixel.png\" style=\"display:block;width:100px;height:100px\">"));
        Routes().Get("/pixel.png", [](const httplib::Request&, httplib::Response& res) {
            static const unsigned char png[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49,
                0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1F, 0x15,
                0xC4, 0x89, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0xF0, 0x1F,
                0x00, 0x05, 0x00, 0x01, 0xFF, 0x89, 0x99, 0x3D, 0x1D, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE,
                0x42, 0x60, 0x82};
            // The length is given explicitly because the data holds zero bytes, and a string made
            // from the pointer alone would end at the first of them.
            res.set_content(std::string(reinterpret_cast<const char*>(png), sizeof(png)), "image/png");
        });
        Routes().Get("/two", page("Page Two", "<p>second page</p>"));
        // The head's link names the icon; a colour of its own tells it from any stand-in.
        Routes().Get("/linked-icon", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<!DOCTYPE html><html><head><title>Linked</title>"
                            "<link rel=\"icon\" href=\"/site-icon.png\"></head><body>icon</body></html>",
                            "text/html; charset=utf-8");
        });
        // The icon is encoded once, when the route is registered, and the handler keeps the bytes
        // for every request.
        Routes().Get("/site-icon.png", [icon = SiteIconPng()](const httplib::Request&, httplib::Response& res) {
            res.set_content(icon, "image/png");
        });
        // Absolute positions keep the targets clear of each other: the box starts at (20, 20) and
        // is 40 high, the text starts at (20, 120). The tests click at (60, 40) and (60, 135).
        Routes().Get("/edit", page("Edit",
            "<input id=\"box\" style=\"position:absolute;left:20px;top:20px;width:300px;height:40px\">"
            "<p id=\"text\" style=\"position:absolute;left:20px;top:120px;margin:0;font-size:30px\">plain words</p>"));
        // Far taller than the 600 pixel host, so a picture of the whole document cannot be
        // mistaken for one of the visible part.
        Routes().Get("/tall", page("Tall", "<div style=\"height:3000px;width:100px;background:#ccc\">tall</div>"));
        // The listener runs in the capture phase and leaves a mark on the window, from which a
        // test learns that its mouse press has arrived in the page.
        Routes().Get("/opener", page("Opener",
            "<a id=\"blank\" href=\"/two\" target=\"_blank\" style=\"display:block;width:300px;height:100px\">new tab</a>"
            "<script>document.addEventListener('mousedown', function() { window.qbPressed = true; }, true);</script>"));
        Routes().Get("/closer", page("Closer", "<script>setTimeout(function(){window.close();}, 50);</script>"));
        Routes().Get("/file.bin", [](const httplib::Request&, httplib::Response& res) {
            // The name differs from the last part of the address, so a test can tell that the
            // header's name was used and not one made from the URL.
            res.set_header("Content-Disposition", "attachment; filename=\"report.bin\"");
            res.set_content(std::string(1234, 'x'), "application/octet-stream");
        });
        Routes().Get("/lang", [this](const httplib::Request& req, httplib::Response& res) {
            {
                // The handler runs off the test's thread, so the write is guarded by the same
                // mutex as the read in Language(). A later request replaces the value.
                std::lock_guard<std::mutex> lock(m_mutex);
                m_language = req.get_header_value("Accept-Language");
            }
            res.set_content(Html("Lang", "lang").toStdString(), "text/html; charset=utf-8");
        });
        Routes().Get("/secret", [](const httplib::Request& req, httplib::Response& res) {
            // qb:pw in Base64
            if (req.get_header_value("Authorization") == "Basic cWI6cHc=") {
                res.set_content(Html("Secret", "inside").toStdString(), "text/html; charset=utf-8");
                return;
            }
            // The 401 with a Basic challenge is what makes an engine ask for a login; it then
            // repeats the request with the Authorization header tested above.
            res.status = 401;
            res.set_header("WWW-Authenticate", "Basic realm=\"QbRealm\"");
            res.set_content(Html("Denied", "denied").toStdString(), "text/html; charset=utf-8");
        });
        // Never lets anyone in; its own realm, so no login remembered for QbRealm applies.
        Routes().Get("/locked", [](const httplib::Request&, httplib::Response& res) {
            res.status = 401;
            res.set_header("WWW-Authenticate", "Basic realm=\"QbLocked\"");
            res.set_content(Html("Denied", "denied").toStdString(), "text/html; charset=utf-8");
        });
        Start();
    }
    // Before the members that the handlers use go away.
    ~ContractServer() { Stop(); }
    std::string Language()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_language;
    }

private:
    std::mutex m_mutex;
    std::string m_language;
};

// Shares one server across the suite but no view between tests, so history, zoom and handlers
// start anew each time. The engine profile is shared, so cookies or logins may carry over.
class TabViewContract : public ::testing::TestWithParam<EngineKind> {
protected:
    // Runs once before the first SetUp, so the profile path is set before the fixture creates a
    // view. The static directory outlives the function that names it.
    static void SetUpTestSuite()
    {
        static QTemporaryDir appDir;
        ConfigureEngineProfile(appDir.path() + "/");
        s_server = new ContractServer;
    }
    // Deleting the server stops it first, through its destructor, and only then frees what its
    // handlers use.
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }

    void SetUp() override
    {
        m_host = std::make_unique<QWidget>();
        m_host->resize(800, 600);
        new QVBoxLayout(m_host.get());
        // Without margins the view fills the host from its corner, so the click points in the
        // tests are not shifted by the layout.
        m_host->layout()->setContentsMargins(0, 0, 0, 0);
        m_view = NewView(m_host.get());
        m_host->show();
        // Makes Qt treat the host as the active window even if the desktop has not given it the
        // focus.
        QApplication::setActiveWindow(m_host.get());
    }

    // Views go before the host. Their widgets are its children, and a QWidget deletes its
    // children, so the other order would pull the widgets from under the views.
    void TearDown() override
    {
        m_popups.clear();
        m_view.reset();
        m_host.reset();
    }

    // Popups use this too and so get the engine under test. The parent must already have a layout;
    // a second view shares the host's column with the first and takes part of its height.
    std::unique_ptr<TabView> NewView(QWidget* parent, const TabViewOptions& options = {})
    {
        auto view = CreateTabView(GetParam(), parent, options);
        parent->layout()->addWidget(view->Widget());
        return view;
    }

    // Loads and waits for the finished main-frame load of that address.
    bool Open(TabView& view, const QString& address)
    {
        // The success flag of LoadFinished is ignored, so a page that ended in an error counts as
        // finished too. Tests check the content themselves.
        bool finished = false;
        QMetaObject::Connection c = QObject::connect(&view, &TabView::LoadFinished, [&](const QString&, bool) { finished = true; });
        view.Navigation().Load(address);
        // The finished signal alone could belong to an earlier load, so the address has to match
        // as well. The match is exact, so pass the address as the view will report it.
        const bool ok = WaitFor([&] { return finished && view.Url() == address && !view.IsLoading(); });
        // The handler writes to a local variable, so it must not outlive this call.
        QObject::disconnect(c);
        return ok;
    }

    // A real mouse event on the widget the engine draws in, so that the engine sees a user
    // gesture.
    static QWidget* SendMouse(TabView& view, QEvent::Type type, const QPoint& pos, Qt::MouseButton which = Qt::LeftButton)
    {
        // An engine may draw in an inner widget and name it as focus proxy; events sent to the
        // outer widget would then miss the page.
        QWidget* target = view.Widget()->focusProxy() ? view.Widget()->focusProxy() : view.Widget();
        // Qt's button is the one that caused the event and buttons is the state after it. A right
        // press carries Right in both, its release Right and none, a move none in both.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : which;
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::MouseButtons(which) : Qt::NoButton;
        QMouseEvent event(type, pos, target->mapToGlobal(pos), button, buttons, Qt::NoModifier);
        // sendEvent delivers at once and does not take ownership, so the event can live on the
        // stack.
        QCoreApplication::sendEvent(target, &event);
        return target;
    }

    // Sends move, press and release in that order. Qt makes context menu events from window system
    // input, not from events sent like these, so a right click needs its own, sent straight after
    // the press.
    static void ClickAt(TabView& view, const QPoint& pos, Qt::MouseButton which = Qt::LeftButton)
    {
        for (QEvent::Type type : {QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QWidget* target = SendMouse(view, type, pos, which);
            if (type == QEvent::MouseButtonPress && which == Qt::RightButton) {
                QContextMenuEvent menu(QContextMenuEvent::Mouse, pos, target->mapToGlobal(pos));
                QCoreApplication::sendEvent(target, &menu);
            }
            DeliverPending();
        }
    }

    // Turns the callback into a return value by waiting for it. A time-out and a script without a
    // value both give an invalid QVariant, so a caller that must tell them apart needs a script
    // with a definite result.
    QVariant Script(TabView& view, const QString& script)
    {
        // Shared with the callback, which may still come after a time-out.
        auto result = std::make_shared<std::optional<QVariant>>();
        view.Source().RunScript(script, [result](const QVariant& value) { *result = value; });
        // The optional separates "no answer yet" from an answer that is itself an empty value,
        // which would otherwise be waited for until the time-out.
        WaitFor([&] { return result->has_value(); });
        return result->value_or(QVariant());
    }

    // The page has handled what was sent to it before: a script's answer comes after it.
    void Settle(TabView& view) { Script(view, QStringLiteral("true")); }

    // The page is loaded and laid out.
    void Laid(TabView& view)
    {
        // "complete" comes only after images and other parts have loaded, so positions no longer
        // move when a test clicks. A failure is recorded, but the test goes on.
        EXPECT_TRUE(WaitFor([&] { return Script(view, "document.readyState").toString() == "complete"; }));
    }

    static ContractServer* s_server;
    std::unique_ptr<QWidget> m_host;
    std::unique_ptr<TabView> m_view;
    // Popup handlers return raw pointers to these views. Holding them by unique_ptr keeps their
    // addresses stable when the vector grows.
    std::vector<std::unique_ptr<TabView>> m_popups;
};

ContractServer* TabViewContract::s_server = nullptr;

TEST_P(TabViewContract, OpensPageWithTitleUrlAndSignals)
{
    QStringList urls, titles;
    QList<bool> loading;
    // Connected before the load, since the first signals may come while Open is still waiting.
    QObject::connect(m_view.get(), &TabView::UrlChanged, [&](const QString& u) { urls << u; });
    QObject::connect(m_view.get(), &TabView::TitleChanged, [&](const QString& t) { titles << t; });
    QObject::connect(m_view.get(), &TabView::LoadingChanged, [&](bool l) { loading << l; });

    const QString address = s_server->Url("/one");
    ASSERT_TRUE(Open(*m_view, address));
    EXPECT_EQ(m_view->Engine(), GetParam());
    EXPECT_EQ(m_view->Url(), address);
    // The title may arrive after the load has finished, so it is waited for and not read once.
    EXPECT_TRUE(WaitFor([&] { return m_view->Title() == "Page One"; }));
    EXPECT_TRUE(urls.contains(address));
    EXPECT_TRUE(titles.contains("Page One"));
    // Only the ends of the sequence are fixed: it starts with true and stops with false. An engine
    // may switch more than once in between.
    ASSERT_GE(loading.size(), 2);
    EXPECT_TRUE(loading.first());
    EXPECT_FALSE(loading.last());
    EXPECT_FALSE(m_view->IsPopup());
    EXPECT_GT(m_view->BrowserId(), 0);
}

TEST_P(TabViewContract, ReportsThePagesOwnSiteIcon)
{
    QList<QIcon> reported;
    QObject::connect(m_view.get(), &TabView::IconChanged, [&](const QIcon& icon) { reported << icon; });
    ASSERT_TRUE(Open(*m_view, s_server->Url("/linked-icon")));
    // The engine fetches the icon with a request of its own, which may end well after the page
    // does, hence the longer wait.
    ASSERT_TRUE(WaitFor([&] { return !m_view->Icon().isNull(); }, 20000));
    const QImage shown = m_view->Icon().pixmap(16, 16).toImage();
    EXPECT_EQ(shown.pixelColor(8, 8).rgb(), kSiteIconColor.rgb());
    // An empty icon may be reported as well, for example while the page changes, so one real icon
    // among the reports is enough.
    EXPECT_TRUE(std::any_of(reported.begin(), reported.end(), [](const QIcon& icon) { return !icon.isNull(); }));
}

TEST_P(TabViewContract, GoesBackAndForward)
{
    ASSERT_TRUE(Open(*m_view, s_server->Url("/one")));
    ASSERT_TRUE(Open(*m_view, s_server->Url("/two")));
    // Waits because the history may be updated a moment after the load ends. The forward check can
    // then be made at once, as the newest entry has nothing after it.
    ASSERT_TRUE(WaitFor([&] { return m_view->Navigation().CanGoBack(); }));
    EXPECT_FALSE(m_view->Navigation().CanGoForward());

    m_view->Navigation().Back();
    EXPECT_TRUE(WaitFor([&] { return m_view->Url() == s_server->Url("/one") && !m_view->IsLoading(); }));
    EXPECT_TRUE(WaitFor([&] { return m_view->Navigation().CanGoForward(); }));
    m_view->Navigation().Forward();
    EXPECT_TRUE(WaitFor([&] { return m_view->Url() == s_server->Url("/two") && !m_view->IsLoading(); }));
}

TEST_P(TabViewContract, ScriptWindowGoesThroughPopupHandler)
{
    ASSERT_TRUE(Open(*m_view, s_server->Url("/opener")));
    std::vector<PopupRequest> requests;
    // The handler creates the view and hands it back, and the engine then loads the address into
    // it. The fixture keeps ownership, so the pointer stays valid until TearDown.
    m_view->SetPopupHandler([&](const PopupRequest& request) -> TabView* {
        requests.push_back(request);
        TabViewOptions options;
        options.popup = true;
        options.openerId = request.openerId;
        m_popups.push_back(NewView(m_host.get(), options));
        return m_popups.back().get();
    });
    // The closing "true" makes the script's result a plain value; otherwise it would be the new
    // window object.
    Script(*m_view, QStringLiteral("window.open('%1'); true;").arg(s_server->Url("/two")));
    ASSERT_TRUE(WaitFor([&] { return !m_popups.empty() && m_popups[0]->Url() == s_server->Url("/two"); }));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].openerId, m_view->BrowserId());
    EXPECT_FALSE(requests[0].openerIsPopup);
    // No link was clicked here, so the field stays empty; LinkWithBlankTargetIsAUserPopup covers
    // the opposite case.
    EXPECT_TRUE(requests[0].userLink.isEmpty());
    EXPECT_TRUE(m_popups[0]->IsPopup());
    EXPECT_TRUE(WaitFor([&] { return m_popups[0]->Title() == "Page Two"; }));
}

TEST_P(TabViewContract, RefusedPopupOpensNoView)
{
    ASSERT_TRUE(Open(*m_view, s_server->Url("/opener")));
    int asked = 0;
    // A null return is the refusal. The handler still counts, so the test can tell a refused popup
    // from one that was never offered.
    m_view->SetPopupHandler([&](const PopupRequest&) -> TabView* {
        ++asked;
        return nullptr;
    });
    // Chromium creates the window after window.open has returned, so only the outcome counts.
    Script(*m_view, QStringLiteral("window.open('%1'); true;").arg(s_server->Url("/two")));
    EXPECT_TRUE(WaitFor([&] { return asked == 1; }));
    // Gives a second question time to arrive before the count is checked again.
    Settle(*m_view);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(m_view->Url(), s_server->Url("/opener"));
}

TEST_P(TabViewContract, WindowCloseAsksToClose)
{
    bool closeRequested = false;
    // Must be connected before loading: the page closes itself 50 ms after its script runs, which
    // can be before Open returns.
    QObject::connect(m_view.get(), &TabView::CloseRequested, [&] { closeRequested = true; });
    ASSERT_TRUE(Open(*m_view, s_server->Url("/closer")));
    EXPECT_TRUE(WaitFor([&] { return closeRequested; }));
}

TEST_P(TabViewContract, ZoomStepsMoveTheEngineFactor)
{
    ASSERT_TRUE(Open(*m_view, s_server->Url("/one")));
    EXPECT_NEAR(m_view->Zoom().Factor(), 1.0, 1e-6);
    // The three steps are sent without waiting in between, so a step must build on the one before
    // it even if the engine has not reported that yet.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(m_view->Zoom().StepBy(1));
    // Three steps: +1.5 Chromium levels, or the body's zoom 1.0 + 3 x 0.1.
    const double expected = GetParam() == EngineKind::Chromium ? std::pow(1.2, 1.5) : 1.3;
    // 1.2 to the power 1.5 is about 1.3145, so the tolerance of 0.001 is tight enough to keep the
    // two engines' results, 1.3145 and 1.3, apart.
    EXPECT_TRUE(WaitFor([&] { return std::abs(m_view->Zoom().Factor() - expected) < 1e-3; })) << m_view->Zoom().Factor();
    EXPECT_TRUE(m_view->Zoom().StepBy(-1));
    // Both engines land on the same number by different routes: Chromium goes from level 1.5 to 1,
    // which is 1.2, and the other from 1.3 to 1.2.
    const double oneBack = GetParam() == EngineKind::Chromium ? 1.2 : 1.2;
    EXPECT_TRUE(WaitFor([&] { return std::abs(m_view->Zoom().Factor() - oneBack) < 1e-3; })) << m_view->Zoom().Factor();
    m_view->Zoom().Reset();
    EXPECT_TRUE(WaitFor([&] { return std::abs(m_view->Zoom().Factor() - 1.0) < 1e-6; }));
}

TEST_P(TabViewContract, ZoomStepsStopWhereTheEngineStops)
{
    ASSERT_TRUE(Open(*m_view, s_server->Url("/one")));
    // Chromium shows 25 % to 500 %: half a level a step, 1.2 to the level. WebKit takes any
    // style zoom above 0 but reads 0 as normal, so the last step out is 0.1; inwards it has
    // no limit that steps reach.
    struct Limit {
        int direction;
        int steps; // taken before the engine refuses; -1 when it never does
        double factor;
    };
    // Chromium's 17th step out gives about 4.71 and an 18th would give 5.16, over 500 %. Its 15th
    // step the other way gives about 0.255 and a 16th would give 0.233, under 25 %. For the other
    // engine nine steps down from 1.0 leave 0.1, and a tenth would reach 0.
    const std::vector<Limit> limits = GetParam() == EngineKind::Chromium
        ? std::vector<Limit>{{1, 17, std::pow(1.2, 8.5)}, {-1, 15, std::pow(1.2, -7.5)}}
        : std::vector<Limit>{{1, -1, 1.0 + 0.1 * 40}, {-1, 9, 0.1}};
    for (const Limit& limit : limits) {
        SCOPED_TRACE(limit.direction);
        // Both directions are counted from 1.0, so the second must not start where the first one
        // stopped.
        m_view->Zoom().Reset();
        ASSERT_TRUE(WaitFor([&] { return std::abs(m_view->Zoom().Factor() - 1.0) < 1e-6; }));
        int taken = 0;
        // Caps the run for the direction that is never refused. The same 40 stands in that limit's
        // factor, 1.0 + 0.1 x 40 = 5.0, and in the expected count below, so the three change
        // together.
        for (int i = 0; i < 40; ++i) {
            const double before = m_view->Zoom().Factor();
            if (!m_view->Zoom().StepBy(limit.direction))
                break;
            ++taken;
            // The engine applies the step before the next one is computed from it.
            ASSERT_TRUE(WaitFor([&] { return std::abs(m_view->Zoom().Factor() - before) > 1e-3; })) << taken;
        }
        EXPECT_EQ(taken, limit.steps < 0 ? 40 : limit.steps);
        EXPECT_TRUE(WaitFor([&] { return std::abs(m_view->Zoom().Factor() - limit.factor) < 1e-3; })) << m_view->Zoom().Factor();
        // Refused again and again: the engine stays.
        if (limit.steps >= 0) {
            EXPECT_FALSE(m_view->Zoom().StepBy(limit.direction));
            // A step wrongly passed on to the engine would show up only later, so the page gets a
            // round trip before the factor is read.
            Settle(*m_view);
            EXPECT_NEAR(m_view->Zoom().Factor(), limit.factor, 1e-3);
        }
    }
}

TEST_P(TabViewContract, FindsTextAndReportsMisses)
{
    ASSERT_TRUE(Open(*m_view, s_server->Url("/one")));
    // The second and third cases differ only in matchCase, so the miss in the third shows that the
    // flag is obeyed. "first" stands before the marker in the page and is searched backwards.
    struct Case {
        const char* text;
        bool forward;
        bool matchCase;
        bool found;
    } cases[] = {
        {"QB_MARKER_ONE", true, true, true},
        {"qb_marker_one", true, false, true},
        {"qb_marker_one", true, true, false},
        {"first", false, false, true},
        {"nowhere-to-be-seen", true, false, false},
    };
    for (const Case& c : cases) {
        // Shared with the callback, which may still arrive after the assertion below has ended the
        // test.
        auto found = std::make_shared<std::optional<bool>>();
        m_view->Find().Find(QString::fromUtf8(c.text), c.forward, c.matchCase, [found](bool f) { *found = f; });
        ASSERT_TRUE(WaitFor([&] { return found->has_value(); })) << c.text << " matchCase=" << c.matchCase;
        EXPECT_EQ(**found, c.found) << c.text << " matchCase=" << c.matchCase;
    }
    // Ending the search must also remove the mark on the last match, which is read here as the
    // page's selection.
    m_view->Find().StopFind();
    EXPECT_TRUE(WaitFor([&] { return Script(*m_view, "window.getSelection().toString()").toString().isEmpty(); }));
}

TEST_P(TabViewContract, SourceHoldsThePageAndEditingCommandsWork)
{
    ASSERT_TRUE(Open(*m_view, s_server->Url("/one")));
    QString html;
    m_view->Source().ToHtml([&](const QString& h) { html = h; });
    ASSERT_TRUE(WaitFor([&] { return !html.isEmpty(); }));
    EXPECT_TRUE(html.contains("QB_MARKER_ONE"));
    // The command returns nothing, so its effect is read back from the page by script.
    m_view->Source().SelectAll();
    EXPECT_TRUE(WaitFor([&] { return Script(*m_view, "window.getSelection().toString()").toString().contains("QB_MARKER_ONE"); }));
    EXPECT_EQ(m_view->Source().HasEngineSaveDialog(), GetParam() == EngineKind::Ie);
}

TEST_P(TabViewContract, SnapshotCoversViewOrWholeDocument)
{
    ASSERT_TRUE(Open(*m_view, s_server->Url("/tall")));
    Laid(*m_view);
    QImage image;
    // Kept apart from the image, because a failed capture may deliver a null image and that must
    // not look like no answer.
    bool done = false;
    m_view->Snapshot().Capture([&](const QImage& i) {
        image = i;
        done = true;
    });
    ASSERT_TRUE(WaitFor([&] { return done; }));
    ASSERT_FALSE(image.isNull());
    // The picture is measured in device pixels, the widget in logical ones: at a ratio of 1.5, 800
    // x 600 becomes 1200 x 900.
    const QSize viewSize = m_view->Widget()->size() * m_view->Widget()->devicePixelRatioF();
    if (m_view->Snapshot().CapturesWholeDocument()) {
        // A lower bound, since the margins around the 3000 pixel block add to the height.
        EXPECT_GE(image.height(), 3000);
        EXPECT_GE(image.width(), 100);
    } else {
        EXPECT_EQ(image.size(), viewSize);
    }
}

TEST_P(TabViewContract, DevToolsOpenAndCloseWhereSupported)
{
    if (!m_view->DevTools().Supported()) {
        // An engine without the tools must answer with a null pointer, so callers can try Open
        // without asking Supported first.
        EXPECT_EQ(m_view->DevTools().Open(m_host.get()), nullptr);
        GTEST_SKIP() << "this engine has no developer tools";
    }
    ASSERT_TRUE(Open(*m_view, s_server->Url("/one")));
    QWidget* tools = m_view->DevTools().Open(m_host.get());
    ASSERT_NE(tools, nullptr);
    EXPECT_EQ(tools->parent(), m_host.get());
    EXPECT_TRUE(m_view->DevTools().IsOpen());
    // QPointer turns null when its widget is destroyed. The check after Close does not let events
    // run first, so Close has to delete the tools at once; a deferred deletion would fail here.
    QPointer<QWidget> watched(tools);
    m_view->DevTools().Close();
    EXPECT_FALSE(m_view->DevTools().IsOpen());
    EXPECT_TRUE(watched.isNull());
}

TEST_P(TabViewContract, PrintPreviewOnlyWhereCapable)
{
    EXPECT_EQ(m_view->Printing().CanPreview(), GetParam() == EngineKind::Ie);
}

TEST_P(TabViewContract, LinkWithBlankTargetIsAUserPopup)
{
    ASSERT_TRUE(Open(*m_view, s_server->Url("/opener")));
    std::vector<PopupRequest> requests;
    m_view->SetPopupHandler([&](const PopupRequest& request) -> TabView* {
        requests.push_back(request);
        TabViewOptions options;
        options.popup = true;
        options.openerId = request.openerId;
        m_popups.push_back(NewView(m_host.get(), options));
        return m_popups.back().get();
    });
    // A press and, once the page has seen it, the release, with no move to the link first: the
    // hover report, which comes from the engine whenever it comes, plays no part.
    const QPoint pos(40, 40);
    // The link spans about x 8 to 308 and y 8 to 108, so (40, 40) lies well inside it.
    SendMouse(*m_view, QEvent::MouseButtonPress, pos);
    ASSERT_TRUE(WaitFor([&] { return Script(*m_view, "window.qbPressed === true").toBool(); }));
    SendMouse(*m_view, QEvent::MouseButtonRelease, pos);
    ASSERT_TRUE(WaitFor([&] { return !m_popups.empty() && m_popups[0]->Url() == s_server->Url("/two"); }));
    ASSERT_EQ(requests.size(), 1u);
    // A popup that comes from the user's own click carries the link's address, unlike one opened
    // by script.
    EXPECT_TRUE(requests[0].userLink.endsWith("/two")) << requests[0].userLink.toStdString();
    EXPECT_EQ(m_view->Url(), s_server->Url("/opener"));
}

TEST_P(TabViewContract, AttachmentBecomesDownloadRequest)
{
    ASSERT_TRUE(Open(*m_view, s_server->Url("/one")));
    QString address, name;
    qint64 total = 0;
    bool requested = false;
    QObject::connect(m_view.get(), &TabView::DownloadRequested, [&](const QString& a, const QString& n, qint64 t) {
        address = a;
        name = n;
        total = t;
        requested = true;
    });
    // Loaded directly and not through Open, which would wait for a page at this address; a
    // download never becomes one.
    m_view->Navigation().Load(s_server->Url("/file.bin"));
    ASSERT_TRUE(WaitFor([&] { return requested; }));
    EXPECT_EQ(address, s_server->Url("/file.bin"));
    EXPECT_EQ(name, "report.bin");
    EXPECT_EQ(total, 1234);
    Settle(*m_view);
    // A download must leave the current page and its address in place.
    EXPECT_EQ(m_view->Url(), s_server->Url("/one"));
}

TEST_P(TabViewContract, EveryRequestAsksForChinese)
{
    ASSERT_TRUE(Open(*m_view, s_server->Url("/lang")));
    // rfind with position 0 tests only the beginning, so this means "starts with zh-CN". What
    // follows, such as further languages or weights, is free.
    EXPECT_EQ(s_server->Language().rfind("zh-CN", 0), 0u) << s_server->Language();
}

TEST_P(TabViewContract, LoginIsAskedAndFilledAuthenticatorSucceeds)
{
    QStringList realms;
    // The direct connection runs the handler inside the signal, so the authenticator is filled by
    // the time the emitting code goes on. A queued call would fill it too late.
    QObject::connect(m_view.get(), &TabView::AuthenticationRequired, m_view.get(),
        [&](const QUrl&, const QString& realm, QAuthenticator* authenticator) {
            realms << realm;
            authenticator->setUser("qb");
            authenticator->setPassword("pw");
        },
        Qt::DirectConnection);
    ASSERT_TRUE(Open(*m_view, s_server->Url("/secret")));
    EXPECT_TRUE(WaitFor([&] { return m_view->Title() == "Secret"; })) << m_view->Title().toStdString();
    // At least one question is required and only the first realm is checked, so an engine may ask
    // more than once.
    ASSERT_FALSE(realms.isEmpty());
    EXPECT_EQ(realms.first(), "QbRealm");
}

TEST_P(TabViewContract, LoginLeftEmptyIsCancelled)
{
    int asked = 0;
    // The handler only counts and leaves the authenticator untouched; an empty one is the sign
    // that the user cancelled.
    QObject::connect(m_view.get(), &TabView::AuthenticationRequired, m_view.get(),
        [&](const QUrl&, const QString&, QAuthenticator*) { ++asked; }, Qt::DirectConnection);
    // Not loaded through Open, because this test does not fix which address the view shows after a
    // cancelled login.
    m_view->Navigation().Load(s_server->Url("/locked"));
    // The load has ended: a second request would have come before.
    EXPECT_TRUE(WaitFor([&] { return asked > 0 && !m_view->IsLoading(); }));
    EXPECT_EQ(asked, 1);
}

TEST_P(TabViewContract, ScriptDialogsGoToTheHandler)
{
    ASSERT_TRUE(Open(*m_view, s_server->Url("/one")));
    QList<QPair<ScriptDialogKind, QString>> shown;
    m_view->SetScriptDialogHandler([&](ScriptDialogKind kind, const QString& message) {
        shown << qMakePair(kind, message);
        // False is the answer for all three dialogs, that is, a refusal.
        return false;
    });
    // The script stops at each dialog until the handler answers. Both results come back as one
    // JSON string, which keeps false and an empty string distinguishable.
    const QVariant results = Script(*m_view,
        "alert('a1'); var c = confirm('c1'); var p = prompt('p1', 'default'); JSON.stringify([c, p]);");
    // A refused prompt yields an empty string here, neither null nor the offered default text.
    EXPECT_EQ(results.toString(), "[false,\"\"]");
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[0].first, ScriptDialogKind::Alert);
    EXPECT_EQ(shown[0].second, "a1");
    EXPECT_EQ(shown[1].first, ScriptDialogKind::Confirm);
    EXPECT_EQ(shown[2].first, ScriptDialogKind::Prompt);
    EXPECT_EQ(shown[2].second, "p1");
}

TEST_P(TabViewContract, StandardContextMenuStartsWithFixedEntries)
{
    // Made before any page is loaded, so the test below also shows that an existing menu follows
    // later changes in history.
    std::unique_ptr<QMenu> menu(m_view->CreateStandardContextMenu(m_host.get()));
    const QList<QAction*> actions = menu->actions();
    ASSERT_GE(actions.size(), 5);
    EXPECT_EQ(actions[0]->text(), QString::fromUtf8("后退(&B)"));
    EXPECT_EQ(actions[1]->text(), QString::fromUtf8("前进(&F)"));
    EXPECT_TRUE(actions[2]->isSeparator());
    EXPECT_EQ(actions[3]->text(), QString::fromUtf8("打印(&P)"));
    // Compared by pointer: the menu must hold the view's own action and not a copy with the same
    // text.
    EXPECT_EQ(actions[4], m_view->ViewSourceAction());
    EXPECT_EQ(actions[4]->text(), QString::fromUtf8("查看网页源代码(&V)"));

    // Back follows the view's history.
    ASSERT_TRUE(Open(*m_view, s_server->Url("/one")));
    ASSERT_TRUE(Open(*m_view, s_server->Url("/two")));
    ASSERT_TRUE(WaitFor([&] { return actions[0]->isEnabled(); }));
    actions[0]->trigger();
    EXPECT_TRUE(WaitFor([&] { return m_view->Url() == s_server->Url("/one") && !m_view->IsLoading(); }));
}

TEST_P(TabViewContract, ContextMenuRequestTellsLinkAndImage)
{
    ASSERT_TRUE(Open(*m_view, s_server->Url("/menu")));
    Laid(*m_view);
    QList<ContextMenuData> requests;
    QObject::connect(m_view.get(), &TabView::ContextMenuRequested, [&](const QPoint&, const ContextMenuData& d) { requests << d; });

    // (30, 30) falls inside the link block, and (40, 120) further down falls inside the image.
    ClickAt(*m_view, QPoint(30, 30), Qt::RightButton);
    ASSERT_TRUE(WaitFor([&] { return !requests.isEmpty(); }));
    EXPECT_TRUE(requests.last().isLink);
    EXPECT_EQ(requests.last().linkUrl.toString(), s_server->Url("/two"));
    EXPECT_FALSE(requests.last().isImage);

    // Emptied so that the next wait ends on the second click's request and not on the first one's.
    requests.clear();
    ClickAt(*m_view, QPoint(40, 120), Qt::RightButton);
    ASSERT_TRUE(WaitFor([&] { return !requests.isEmpty(); }));
    EXPECT_TRUE(requests.last().isImage);
    EXPECT_EQ(requests.last().imageUrl.toString(), s_server->Url("/pixel.png"));
    EXPECT_FALSE(requests.last().isLink);
    // The engine's own entry copies the picture itself.
    ASSERT_TRUE(requests.last().canCopyImage);
    std::unique_ptr<QMenu> menu(m_view->CreateStandardContextMenu(m_host.get(), requests.last()));
    ASSERT_FALSE(menu->actions().isEmpty());
    EXPECT_EQ(menu->actions().first()->text(), QString::fromUtf8("复制图片(&Y)"));
    // Cleared first, so a picture left on the clipboard by something else cannot pass for the
    // copied one.
    QApplication::clipboard()->clear();
    menu->actions().first()->trigger();
    EXPECT_TRUE(WaitFor([&] { return QApplication::clipboard()->image().size() == QSize(1, 1); }));
}

// The entries of a menu, separators left out.
QStringList MenuTexts(const QMenu& menu)
{
    QStringList texts;
    for (QAction* action : menu.actions()) {
        if (!action->isSeparator())
            texts << action->text();
    }
    return texts;
}

// Compares the whole text including the shortcut mark, as in "粘贴(&P)", and gives null if no entry
// matches.
QAction* MenuEntry(const QMenu& menu, const char* text)
{
    for (QAction* action : menu.actions()) {
        if (action->text() == QString::fromUtf8(text))
            return action;
    }
    return nullptr;
}

TEST_P(TabViewContract, PasteFromTheMenuOfATextBoxReachesTheBox)
{
    ASSERT_TRUE(Open(*m_view, s_server->Url("/edit")));
    Laid(*m_view);
    const QString text = QString::fromUtf8("粘贴 qb-paste");
    // Set before the menu is built, since the paste entry is expected to be enabled only with
    // something to paste.
    QApplication::clipboard()->setText(text);
    QList<ContextMenuData> requests;
    QObject::connect(m_view.get(), &TabView::ContextMenuRequested, [&](const QPoint&, const ContextMenuData& d) { requests << d; });

    ClickAt(*m_view, QPoint(60, 40), Qt::RightButton);
    ASSERT_TRUE(WaitFor([&] { return !requests.isEmpty(); }));
    ASSERT_TRUE(requests.last().isEditable);
    std::unique_ptr<QMenu> menu(m_view->CreateStandardContextMenu(m_host.get(), requests.last()));
    // Splitting at blanks works because no entry text contains one; the comparison also fixes the
    // order.
    EXPECT_EQ(MenuTexts(*menu), QString::fromUtf8("撤销(&U) 重做(&R) 剪切(&T) 复制(&C) 粘贴(&P) 全选(&A)").split(' '));
    QAction* paste = MenuEntry(*menu, "粘贴(&P)");
    ASSERT_NE(paste, nullptr);
    ASSERT_TRUE(paste->isEnabled());
    paste->trigger();
    // Read from the page itself, so the text must really have reached the box. Its Chinese part
    // shows that nothing was lost on the way.
    EXPECT_TRUE(WaitFor([&] { return Script(*m_view, "document.getElementById('box').value").toString() == text; }))
        << Script(*m_view, "document.getElementById('box').value").toString().toStdString();
}

TEST_P(TabViewContract, PageTextMenuHasNoEditingEntriesAndASelectionCopiesItself)
{
    ASSERT_TRUE(Open(*m_view, s_server->Url("/edit")));
    Laid(*m_view);
    QList<ContextMenuData> requests;
    QObject::connect(m_view.get(), &TabView::ContextMenuRequested, [&](const QPoint&, const ContextMenuData& d) { requests << d; });
    const QStringList page = QString::fromUtf8("后退(&B) 前进(&F) 打印(&P) 查看网页源代码(&V)").split(' ');
    // The run without a selection has to come first, since the second run makes one and leaves it
    // in the page.
    for (const bool selected : {false, true}) {
        SCOPED_TRACE(selected);
        requests.clear();
        // A known other text, so the final check can succeed only if the copy entry has replaced
        // it.
        QApplication::clipboard()->setText(QStringLiteral("before"));
        if (selected)
            Script(*m_view, "window.getSelection().selectAllChildren(document.getElementById('text')); true");
        // The paragraph starts at y 120 with 30 pixel type, so y 135 is in its line. In the second
        // run the click lands on the selected text and must not drop the selection.
        ClickAt(*m_view, QPoint(60, 135), Qt::RightButton);
        ASSERT_TRUE(WaitFor([&] { return !requests.isEmpty(); }));
        EXPECT_FALSE(requests.last().isEditable);
        EXPECT_EQ(requests.last().hasSelection, selected);
        std::unique_ptr<QMenu> menu(m_view->CreateStandardContextMenu(m_host.get(), requests.last()));
        // A selection puts one copy entry in front; the rest of the page menu stays as it was.
        EXPECT_EQ(MenuTexts(*menu), selected ? QStringList(QString::fromUtf8("复制(&C)")) + page : page);
        if (!selected)
            continue;
        MenuEntry(*menu, "复制(&C)")->trigger();
        EXPECT_TRUE(WaitFor([&] { return QApplication::clipboard()->text() == "plain words"; }))
            << QApplication::clipboard()->text().toStdString();
    }
}

TEST_P(TabViewContract, EngineSaveDialogWritesThePageAsUtf8)
{
    if (!m_view->Source().HasEngineSaveDialog())
        GTEST_SKIP() << "the window saves this engine's pages itself";
    ASSERT_TRUE(Open(*m_view, s_server->Url("/one")));
    QTemporaryDir dir;
    const QString path = dir.filePath("saved.html");
    // The answer has to be ready beforehand, because the save call asks its question before it
    // returns.
    Answers().ExpectSaveFileName(path);
    m_view->Source().SaveWithEngineDialog(m_host.get());
    // The question offered the page's title as the name.
    EXPECT_EQ(Answers().SuggestedNames(), QStringList("Page One.html"));
    // Opened without waiting: the file must be complete when the save call comes back.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.contains("QB_MARKER_ONE"));
    // Compares raw bytes, so the Chinese words must be stored as UTF-8; the same text in another
    // encoding would not match.
    EXPECT_TRUE(bytes.contains(QString::fromUtf8("第一页").toUtf8()));
}

// The last argument names the runs, so a test ends in /Chromium or /Ie and not in a number.
// googletest needs these names to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Engines, TabViewContract, ::testing::Values(EngineKind::Chromium, EngineKind::Ie),
    [](const ::testing::TestParamInfo<EngineKind>& info) { return info.param == EngineKind::Chromium ? "Chromium" : "Ie"; });

} // namespace
