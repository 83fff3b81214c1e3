// Both engines report the icon of a local page; it is kept in the page's icon cache file.
#include "favorites/ui/EngineIcon.h"

#include "browser/ui/EngineRuntime.h"
#include "support/TestServer.h"
#include "support/Wait.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QWebEngineView>
#include <QWebSettings>
#include <QWebView>

#include <gtest/gtest.h>

namespace {

// Serves a page and its icon from a local server and gives both engine tests the same check of the
// saved file.
class EngineIconTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QImage picture(16, 16, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        m_server.Routes().Get("/page", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("<html><head><title>icon</title><link rel=\"shortcut icon\" href=\"/favicon.ico\"></head>"
                                 "<body>page</body></html>",
                "text/html");
        });
        // The bytes are captured by value, since png is local to SetUp and the handler runs after
        // it returns.
        m_server.Routes().Get("/favicon.ico", [png](const httplib::Request&, httplib::Response& response) {
            response.set_content(png.toStdString(), "image/x-icon");
        });
        m_server.Start();
        ASSERT_TRUE(m_dir.isValid());
    }

    void ExpectKept(const QIcon& icon)
    {
        // Nothing creates the "sub" folder beforehand, so SaveEngineIcon() has to make it.
        const QString file = m_dir.path() + "/sub/abc.ico";
        ASSERT_TRUE(SaveEngineIcon(icon, file));
        const QImage kept(file);
        ASSERT_FALSE(kept.isNull());
        // Setting the alpha bits on the kept pixel leaves only the colour to compare, 0xffff0000
        // for red.
        EXPECT_EQ(QColor(Qt::red).rgb(), kept.pixel(8, 8) | 0xff000000);
        // An icon without a picture is refused, even though the target file already exists.
        EXPECT_FALSE(SaveEngineIcon(QIcon(), file));
    }

    TestServer m_server;
    QTemporaryDir m_dir;
};

TEST_F(EngineIconTest, Chromium)
{
    // Done before the view is created, with a folder inside the temporary directory so the test
    // leaves no profile behind.
    ConfigureEngineProfile(m_dir.path() + "/app/");
    QWebEngineView view;
    view.resize(400, 300);
    view.show();
    view.load(QUrl(m_server.Url("/page")));
    ASSERT_TRUE(WaitFor([&] { return !view.icon().isNull(); }, 30000));
    ExpectKept(view.icon());
}

TEST_F(EngineIconTest, WebKit)
{
    // WebKit keeps page icons only with an icon database, in a folder that exists.
    QDir().mkpath(m_dir.path() + "/icons");
    // A setting for all of WebKit and not for one view, so it is made before the view exists and
    // loads the page.
    QWebSettings::setIconDatabasePath(m_dir.path() + "/icons");
    QWebView view;
    view.resize(400, 300);
    view.show();
    view.load(QUrl(m_server.Url("/page")));
    bool changed = false;
    QObject::connect(&view, &QWebView::iconChanged, [&] { changed = true; });
    // Waits for both the change signal and an icon that is not null, as the signal alone does not
    // show that a picture is there.
    ASSERT_TRUE(WaitFor([&] { return changed && !view.icon().isNull(); }, 30000));
    ExpectKept(view.icon());
}

} // namespace
