/*
 * Drives the favicon fetcher against a local server that acts as its HTTP proxy, so made-up hosts
 * can be answered and every request is logged. A test sets routes, asks for an icon, then waits
 * for a notification or for the pending count to reach zero before it looks at the log, the folder
 * and the failure memory. Time comes from a clock the test moves by hand. The small PNG and ICO
 * builders also feed the picture recognition test at the end, which needs no server.
 */
#include "favorites/FavIconDownload.h"
#include "favorites/IconPicture.h"

#include "common/Messages.h"
#include "common/Text.h"
#include "support/CoreApp.h"
#include "support/ScopedEnv.h"
#include "support/TestServer.h"
#include "support/Wait.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>

namespace {

// Gives 45 bytes: the 8-byte signature, a 25-byte IHDR chunk for 16 x 16 pixels and a 12-byte
// IEND. There is no pixel data and the IHDR checksum stays zero, so this suits checks of the
// header and not a full decoder.
QByteArray Png()
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    char ihdr[8 + 13 + 4] = {};
    qToBigEndian<quint32>(13, ihdr);
    memcpy(ihdr + 4, "IHDR", 4);
    qToBigEndian<quint32>(16, ihdr + 8);
    qToBigEndian<quint32>(16, ihdr + 12);
    // Bit depth 8 and colour type 6 (RGBA); the other IHDR fields stay zero.
    ihdr[16] = 8;
    ihdr[17] = 6;
    png.append(ihdr, sizeof ihdr);
    // The explicit length matters: the literal starts with zero bytes and would otherwise end at
    // the first one.
    png.append(QByteArray("\0\0\0\0IEND\xae\x42\x60\x82", 12));
    return png;
}

// Wraps the PNG as an icon file with one entry: a 6-byte header, a 16-byte directory entry, then
// the 45 image bytes, 67 in all.
QByteArray Ico()
{
    const QByteArray image = Png();
    char head[6 + 16] = {};
    qToLittleEndian<quint16>(1, head + 2);
    qToLittleEndian<quint16>(1, head + 4);
    head[6] = 16;
    head[7] = 16;
    qToLittleEndian<quint32>(quint32(image.size()), head + 6 + 8);
    // The image starts right behind the two headers, 6 + 16 = 22. BadAnswersLeaveNoFile overwrites
    // this same field.
    qToLittleEndian<quint32>(22, head + 6 + 12);
    return QByteArray(head, sizeof head) + image;
}

// Every request reaches this server as a proxy: the fetcher asks for other hosts (the
// "www." form), and a route is the host and path of the absolute address it asked for.
class IconSite {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    IconSite()
    {
        m_server.Routes().Get(R"(.*)", [this](const httplib::Request& request, httplib::Response& response) {
            std::string key = request.path;
            const std::string scheme = "http://";
            if (key.compare(0, scheme.size(), scheme) == 0)
                key = key.substr(scheme.size());
            // The handler is copied under the lock but runs after it is released, so one that
            // pauses or streams for long does not block Route(), Log() or other requests.
            Handler handler;
            {
                std::lock_guard<std::mutex> guard(m_lock);
                m_log.push_back(key);
                auto it = m_routes.find(key);
                if (it != m_routes.end())
                    handler = it->second;
            }
            if (handler)
                handler(request, response);
            else
                response.status = 404;
        });
        // The proxy variable is set once the server is started. The fixture builds its IconSite
        // before SetUp creates the fetcher, so the proxy is in place for every fetch.
        m_server.Start();
        m_proxy = std::make_unique<ScopedEnv>("http_proxy", m_server.Root().toUtf8());
    }

    void Route(const std::string& hostAndPath, Handler handler)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_routes[hostAndPath] = std::move(handler);
    }
    // The body is copied into the handler, but type is kept as a bare pointer: pass a string
    // literal or something else that outlives the route.
    void Serve(const std::string& hostAndPath, const QByteArray& body, const char* type)
    {
        Route(hostAndPath, [body, type](const httplib::Request&, httplib::Response& response) {
            response.set_content(body.toStdString(), type);
        });
    }
    // Returns a copy, so a test can compare it while server threads may still append.
    std::vector<std::string> Log()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_log;
    }
    void ClearLog()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_log.clear();
    }
    TestServer& Server() { return m_server; }

private:
    // Both spellings are overridden for the life of the site, so a bypass list in the machine's
    // own environment does not apply here.
    ScopedEnv m_noProxy { "no_proxy", "" };
    ScopedEnv m_noProxyUpper { "NO_PROXY", "" };
    TestServer m_server;
    std::unique_ptr<ScopedEnv> m_proxy;
    std::mutex m_lock;
    std::map<std::string, Handler> m_routes;
    std::vector<std::string> m_log;
};

// Counts WM_FAVICON_READY per kind.
class Notify : public QObject {
public:
    // Indexed by the WParam of the message, which must be 0 or 1: the tests find KindFavorite at 0
    // and KindTab at 1.
    std::atomic<int> ready[2] { { 0 }, { 0 } };

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == EventType(WM_FAVICON_READY)) {
            ++ready[static_cast<MessageEvent*>(e)->WParam()];
            return true;
        }
        return QObject::event(e);
    }
};

const char kPage[] = "http://shop.example.com/a/b/page.html";

class FavIconTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureCoreApp();
        ASSERT_TRUE(m_dir.isValid());
        m_fetcher = std::make_unique<TFavIconDownload>(&m_notify);
        // The fetcher sees m_now as the time, so a test can step over the retry wait without
        // sleeping. The value is atomic because the clock may be read from another thread.
        m_fetcher->SetClock([this] { return m_now.load(); });
        m_fetcher->SetTimeouts(3000, 3000, 5000);
    }

    QString IconFile() const { return m_dir.path() + "/" + FaviconFileName(kPage); }
    // For requests that end without a notification: waits until nothing is pending, and gives
    // false if that takes too long.
    bool Idle() { return WaitFor([this] { return m_fetcher->Pending() == 0; }, 20000); }
    // The folder holds nothing but the finished icon, if any: no temporary file left.
    QStringList Files() const { return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden); }

    IconSite m_site;
    QTemporaryDir m_dir;
    Notify m_notify;
    std::atomic<qint64> m_now { 1000 };
    // Declared last so that it is destroyed first, while the clock, the notification target, the
    // folder and the server it uses still exist.
    std::unique_ptr<TFavIconDownload> m_fetcher;
};

// Only the last candidate is usable: the linked icon and the folder icon have no route and give
// 404, and the root answers with HTML. The log must therefore show the page and all four
// candidates in order.
TEST_F(FavIconTest, TriesTheLinkTagThenRootThenFolderThenTheWwwForm)
{
    m_site.Serve("shop.example.com/a/b/page.html",
        "<html><head><link rel=\"shortcut icon\" href=\"/img/site.ico\"></head></html>", "text/html");
    // The site root answers with an error page as a 200: a text answer is no icon.
    m_site.Serve("shop.example.com/favicon.ico", "<html><body>Not here</body></html>", "text/html");
    m_site.Serve("www.example.com/favicon.ico", Ico(), "image/x-icon");

    m_fetcher->RequestIcon(kPage, IconFile(), TFavIconDownload::KindTab);
    ASSERT_TRUE(WaitFor([this] { return m_notify.ready[1] == 1; }, 20000));
    const std::vector<std::string> expected = { "shop.example.com/a/b/page.html", "shop.example.com/img/site.ico",
        "shop.example.com/favicon.ico", "shop.example.com/a/b/favicon.ico", "www.example.com/favicon.ico" };
    EXPECT_EQ(expected, m_site.Log());
    QFile file(IconFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(Ico(), file.readAll());
    EXPECT_EQ(QStringList { FaviconFileName(kPage) }, Files());
    EXPECT_EQ(0, m_notify.ready[0]);

    // The next title change finds the file and only announces it.
    m_site.ClearLog();
    // Asking with the other kind shows that the announcement carries the kind of this request, and
    // the empty log that nothing was downloaded.
    m_fetcher->RequestIcon(kPage, IconFile(), TFavIconDownload::KindFavorite);
    ASSERT_TRUE(WaitFor([this] { return m_notify.ready[0] == 1; }, 5000));
    EXPECT_TRUE(m_site.Log().empty());
}

// The relative href resolves against the page's folder, giving /a/b/icons/p.png. The log ends
// there, so root and folder icons are not asked for after a hit.
TEST_F(FavIconTest, TheFirstCandidateThatIsAPictureWins)
{
    m_site.Serve("shop.example.com/a/b/page.html", "<link rel=\"shortcut icon\" href=\"icons/p.png\">", "text/html");
    m_site.Serve("shop.example.com/a/b/icons/p.png", Png(), "image/png");
    m_fetcher->RequestIcon(kPage, IconFile(), TFavIconDownload::KindFavorite);
    ASSERT_TRUE(WaitFor([this] { return m_notify.ready[0] == 1; }, 20000));
    const std::vector<std::string> expected = { "shop.example.com/a/b/page.html", "shop.example.com/a/b/icons/p.png" };
    EXPECT_EQ(expected, m_site.Log());
}

// Every candidate gives the same bad answer: no file is left (not even a temporary one), the
// default icon stays, and the address is remembered as failed.
TEST_F(FavIconTest, BadAnswersLeaveNoFile)
{
    using Handler = IconSite::Handler;
    TestServer& server = m_site.Server();
    QByteArray brokenIco = Ico();
    qToLittleEndian<quint32>(5000, brokenIco.data() + 6 + 12); // image outside the file
    // Twenty bytes are the signature, the chunk length, the chunk type and the width; the height
    // is already cut off.
    const QByteArray truncatedPng = Png().left(20);
    const std::vector<std::pair<const char*, Handler>> cases = {
        { "html error page", [](auto&, auto& r) { r.set_content("<!DOCTYPE html><title>404</title>", "text/html"); } },
        { "empty", [](auto&, auto& r) { r.set_content("", "image/x-icon"); } },
        { "text without a zero byte", [](auto&, auto& r) { r.set_content("GIF is not here", "image/gif"); } },
        { "broken ico header", [brokenIco](auto&, auto& r) { r.set_content(brokenIco.toStdString(), "image/x-icon"); } },
        { "truncated png", [truncatedPng](auto&, auto& r) { r.set_content(truncatedPng.toStdString(), "image/png"); } },
        { "html with an svg inside", [](auto&, auto& r) { r.set_content("<html><svg></svg></html>", "image/svg+xml"); } },
        { "huge", [](auto&, auto& r) {
             // Begins with the same bytes as the accepted Png(), so what sets this answer apart is
             // its length of 2 MiB.
             std::string body = Png().toStdString();
             body.resize(2 * 1024 * 1024, 'x');
             r.set_content(body, "image/png");
         } },
        { "endless", [&server](auto&, auto& r) {
             r.set_chunked_content_provider("image/png", [&server](size_t, httplib::DataSink& sink) {
                 const std::string piece(64 * 1024, '\0');
                 // The stream has no end of its own, so the fetcher has to give up for Idle() to
                 // succeed. The Stopping() check lets the handler return when the server shuts
                 // down.
                 while (!server.Stopping() && sink.is_writable()) {
                     if (!sink.write(piece.data(), piece.size()))
                         return false;
                 }
                 return false;
             });
         } },
        { "redirect loop", [](auto& q, auto& r) { r.set_redirect(q.path); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        m_site.Serve("shop.example.com/a/b/page.html", "<link rel=\"shortcut icon\" href=\"/i.ico\">", "text/html");
        for (const char* path : { "shop.example.com/i.ico", "shop.example.com/favicon.ico",
                 "shop.example.com/a/b/favicon.ico", "www.example.com/favicon.ico" })
            m_site.Route(path, c.second);
        // All cases share one page address. Without moving the clock, the failure remembered from
        // the case before could suppress the fetch, and the checks below would pass without
        // testing the new answer.
        m_now += TFavIconDownload::kRetryAfterMs;
        m_fetcher->RequestIcon(kPage, IconFile(), TFavIconDownload::KindTab);
        ASSERT_TRUE(Idle());
        EXPECT_TRUE(Files().isEmpty()) << Files().join(",").toStdString();
        EXPECT_TRUE(m_fetcher->RecentlyFailed(kPage));
    }
    EXPECT_EQ(0, m_notify.ready[1]);
}

TEST_F(FavIconTest, AFailedAddressWaitsAnHourAndOneFetchRunsPerAddress)
{
    std::atomic<int> pageHits { 0 };
    m_site.Route("shop.example.com/a/b/page.html", [&](const httplib::Request&, httplib::Response& response) {
        ++pageHits;
        // Holds the first fetch open while the loop keeps asking, so the repeats meet a running
        // fetch and not just a remembered failure.
        m_site.Server().Pause(300);
        response.status = 500;
    });
    // A page that changes its title every few milliseconds asks again and again.
    for (int i = 0; i < 50; ++i)
        m_fetcher->RequestIcon(kPage, IconFile(), TFavIconDownload::KindTab);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(1, pageHits.load());
    EXPECT_TRUE(m_fetcher->RecentlyFailed(kPage));

    // The failure was recorded at 1000, as the clock stands still. This is one step before the
    // wait ends, so the request is refused and the hit count stays 1.
    m_now += TFavIconDownload::kRetryAfterMs - 1;
    m_fetcher->RequestIcon(kPage, IconFile(), TFavIconDownload::KindTab);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(1, pageHits.load());

    // Now one step past the wait. The page still answers with 500, yet the icon is found at the
    // site root: a failing page does not end the search.
    m_now += 2;
    m_site.Serve("shop.example.com/favicon.ico", Ico(), "image/x-icon");
    m_fetcher->RequestIcon(kPage, IconFile(), TFavIconDownload::KindTab);
    ASSERT_TRUE(WaitFor([this] { return m_notify.ready[1] == 1; }, 20000));
    EXPECT_EQ(2, pageHits.load());
    EXPECT_FALSE(m_fetcher->RecentlyFailed(kPage));
}

// "www." before an address or a one-label host names no machine: those pages stop at their folder.
TEST_F(FavIconTest, NoWwwFormForAddressesAndOneLabelHosts)
{
    const std::vector<std::pair<std::string, std::string>> pages = {
        { "http://10.1.2.3:8080/a/page.html", "10.1.2.3:8080" },
        { "http://intranet/a/page.html", "intranet" },
    };
    for (const auto& page : pages) {
        m_site.ClearLog();
        const QString address = QString::fromStdString(page.first);
        m_fetcher->RequestIcon(address, m_dir.path() + "/" + FaviconFileName(address), TFavIconDownload::KindTab);
        ASSERT_TRUE(Idle());
        // No routes are set, so every request gets 404 and the fetcher runs through all its
        // candidates. The port stays part of the host in each of them.
        const std::vector<std::string> expected = { page.second + "/a/page.html", page.second + "/favicon.ico",
            page.second + "/a/favicon.ico" };
        EXPECT_EQ(expected, m_site.Log());
    }
}

TEST_F(FavIconTest, BlankAndNonWebPagesStartNothing)
{
    for (const char* page : { "about:blank", "ABOUT:Blank", "file:///etc/passwd", "" })
        m_fetcher->RequestIcon(page, m_dir.path() + "/x.ico", TFavIconDownload::KindTab);
    // Checked without waiting, so these pages must be turned down inside RequestIcon() itself. The
    // mixed-case spelling shows that about:blank is matched regardless of case.
    EXPECT_EQ(0, m_fetcher->Pending());
    EXPECT_TRUE(m_site.Log().empty());
}

TEST(IconPictureTest, KnowsPicturesFromText)
{
    // A 14-byte file header and the first 12 bytes of the info header: its size 40, then width and
    // height 16. The pixel offset of 66 lies within the 226 bytes of the whole sample.
    char header[26] = { 'B', 'M' };
    qToLittleEndian<quint32>(26 + 40, header + 10);
    qToLittleEndian<quint32>(40, header + 14);
    qToLittleEndian<quint32>(16, header + 18);
    qToLittleEndian<quint32>(16, header + 22);
    const QByteArray bmp = QByteArray(header, sizeof header) + QByteArray(200, '\0');
    // The refused samples are close to real pictures: an icon directory with zero entries, a GIF
    // whose width and height are zero, text that starts with "BM", and HTML that contains an svg
    // element. Explicit lengths keep the embedded zero bytes.
    const std::vector<std::pair<QByteArray, bool>> cases = {
        { Ico(), true },
        { Png(), true },
        { QByteArray("GIF89a\x10\0\x10\0\0\0\0", 13), true },
        { QByteArray("\xFF\xD8\xFF\xE0\0\x10JFIF", 10), true },
        { bmp, true },
        { "<?xml version=\"1.0\"?>\n<!-- x --><svg xmlns=\"http://www.w3.org/2000/svg\"></svg>", true },
        { "<!DOCTYPE html><html><svg></svg></html>", false },
        { "", false },
        { QByteArray("\0\0\1\0\0\0", 6), false },
        { QByteArray("GIF89a\0\0\0\0\0\0\0", 13), false },
        { "BM is not a bitmap", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.second, IsIconPicture(c.first)) << c.first.left(20).toHex().toStdString();
}

} // namespace
