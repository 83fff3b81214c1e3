// Bookmark import and export at the size users bring: a file of 5,000 links in 300 folders
// imported into a store that already holds 5,000 favorites (the first 500 links of the file
// are among them, so the duplicate check is exercised), and an export of 5,000 favorites.
// The goal is an import under one second. Prints wall time and the peak resident set.
#include "favorites/Bookmarks.h"
#include "favorites/Favorites.h"
#include "storage/Db.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <chrono>
#include <memory>

namespace {

constexpr int kStored = 5000;
constexpr int kLinks = 5000;
constexpr int kFolders = 300;
constexpr int kAlreadyStored = 500;

QString LinkUrl(int i)
{
    return QStringLiteral("https://www.site%1.example.com/path/page-%2.html?from=bookmarks&amp;id=%1").arg(i).arg(i * 7);
}

QString StoredUrl(int i)
{
    // The stored form of LinkUrl for the links the file shares with the store.
    return i < kAlreadyStored ? QString(LinkUrl(i)).replace(QStringLiteral("&amp;"), QStringLiteral("&"))
                              : QStringLiteral("https://stored%1.example.org/").arg(i);
}

// 300 folders of about 17 links each, two levels deep.
QByteArray GeneratedFile()
{
    QString html = QStringLiteral("<!DOCTYPE NETSCAPE-Bookmark-file-1>\r\n"
                                  "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\r\n"
                                  "<TITLE>Bookmarks</TITLE>\r\n<H1>Bookmarks</H1>\r\n<DL><p>\r\n");
    const int perFolder = (kLinks + kFolders - 1) / kFolders;
    int link = 0;
    for (int folder = 0; folder < kFolders; ++folder) {
        html += QStringLiteral("<DT><H3 ADD_DATE=\"1700000000\">收藏文件夹 %1</H3>\r\n<DL><p>\r\n").arg(folder);
        for (int k = 0; k < perFolder && link < kLinks; ++k, ++link) {
            html += QStringLiteral("<DT><A HREF=\"%1\" ADD_DATE=\"1700000000\" ICON=\"data:image/png;base64,"
                                   "iVBORw0KGgoAAAANSUhEUgAAABAAAAAQCAYAAAAf8/9hAAAAK0lEQVR42mNkYPhfz0AEYBxVSF+F\">"
                                   "网页标题 %2 &amp; more</A>\r\n")
                        .arg(LinkUrl(link))
                        .arg(link);
        }
        // Every tenth folder holds the nine after it.
        if (folder % 10 != 0)
            html += QStringLiteral("</DL><p>\r\n");
        if (folder % 10 == 9 || folder == kFolders - 1)
            html += QStringLiteral("</DL><p>\r\n");
    }
    html += QStringLiteral("</DL><p>\r\n");
    return html.toUtf8();
}

struct Scratch {
    QTemporaryDir dir;
    TDb db;
    std::unique_ptr<TFavorites> favorites;

    Scratch()
    {
        const QString path = dir.path() + "/data.dat";
        if (!QFile::copy(QString::fromUtf8(QB_BENCH_DATA_DAT), path))
            qFatal("cannot copy the delivered database");
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        if (!db.Open(path))
            qFatal("cannot open the scratch database");
        favorites = std::make_unique<TFavorites>(db);
    }

    void Fill()
    {
        std::vector<SqlStatement> batch;
        batch.reserve(kStored);
        db.Execute(QStringLiteral("DELETE FROM qb_fav"));
        for (int i = 0; i < kStored; ++i)
            batch.push_back({ QStringLiteral("INSERT INTO qb_fav (fav_name, fav_url, ranking) VALUES (?, ?, ?)"),
                { QStringLiteral("已有收藏 %1").arg(i), StoredUrl(i), TFavorites::kNewRanking } });
        if (!db.ExecuteBatch(batch))
            qFatal("cannot fill the favorites");
    }
};

double PeakRssMb()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// File to stored rows: read, decode, parse, check duplicates, insert.
void BM_Import5000Into5000(benchmark::State& state)
{
    Scratch scratch;
    const QString file = scratch.dir.path() + "/bookmarks.html";
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(GeneratedFile()) < 0)
            qFatal("cannot write the bookmark file");
    }
    int added = 0;
    for (auto _ : state) {
        state.PauseTiming();
        scratch.Fill();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        TBookmarkDocument document;
        if (!LoadBookmarkFile(file, &document) || !scratch.favorites->ImportBookmarks(document, {}, &added))
            qFatal("import failed");
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count());
    }
    if (added != kLinks - kAlreadyStored)
        qFatal("unexpected number of new favorites: %d", added);
    state.counters["added"] = added;
    state.counters["file_kb"] = QFile(file).size() / 1024.0;
    state.counters["peak_rss_mb"] = PeakRssMb();
}
BENCHMARK(BM_Import5000Into5000)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_Export5000(benchmark::State& state)
{
    Scratch scratch;
    scratch.Fill();
    const QString file = scratch.dir.path() + "/export.html";
    for (auto _ : state) {
        if (!scratch.favorites->ExportBookmarks(file))
            qFatal("export failed");
    }
    state.counters["file_kb"] = QFile(file).size() / 1024.0;
}
BENCHMARK(BM_Export5000)->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
