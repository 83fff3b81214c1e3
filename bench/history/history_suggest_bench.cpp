// Address-bar suggestions over a large history: one Suggest call per keystroke, for a text
// found in many rows, one found in a few old rows, and one found nowhere. Prints the median
// and the 99th percentile of single calls; the goal is a 99th percentile under 16 ms.
#include "history/History.h"
#include "storage/Db.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>

namespace {

constexpr int kRows = 100000;

const char* const kPopularHosts[] = { "www.baidu.com", "www.qq.com", "news.sina.com.cn", "www.taobao.com",
    "item.jd.com", "www.bilibili.com", "www.zhihu.com", "github.com", "mail.163.com", "www.douban.com",
    "tieba.baidu.com", "weibo.com", "www.youku.com", "map.baidu.com", "www.csdn.net", "stackoverflow.com" };
const char* const kWords[] = { "news", "shop", "forum", "blog", "video", "game", "music", "tech", "travel",
    "auto", "home", "health", "finance", "sport", "edu", "photo", "book", "food", "movie", "job" };
const char* const kTitles[] = { "百度一下，你就知道", "新闻中心_新浪网", "淘宝网 - 淘！我喜欢", "京东商城正品低价",
    "哔哩哔哩 (゜-゜)つロ 干杯~", "知乎 - 有问题，就会有答案", "GitHub: Let's build from here",
    "网易免费邮箱 - 中国第一大电子邮件服务商", "豆瓣电影 Top 250", "百度贴吧——全球领先的中文社区",
    "Stack Overflow - Where Developers Learn", "天气预报查询 一周天气预报" };

// A scratch copy of the delivered database with a generated history of kRows rows over a
// year, ids in time order. The rare host appears in five of the oldest rows only.
struct BenchHistory {
    QTemporaryDir dir;
    TDb db;
    std::unique_ptr<THistory> history;

    BenchHistory()
    {
        const QString path = dir.path() + "/data.dat";
        if (!QFile::copy(QString::fromUtf8(QB_BENCH_DATA_DAT), path))
            qFatal("cannot copy the delivered database");
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        if (!db.Open(path))
            qFatal("cannot open the scratch database");
        history = std::make_unique<THistory>(db);
        Fill();
    }

    void Fill()
    {
        std::mt19937 random(20240510);
        std::uniform_int_distribution<int> percent(0, 99);
        std::uniform_int_distribution<int> number(1, 99999999);
        std::uniform_int_distribution<int> longTail(0, 4999);
        std::discrete_distribution<int> popular({ 30, 18, 10, 9, 8, 7, 6, 5, 4, 4, 3, 3, 2, 2, 2, 1 });
        const qint64 yearAgo = QDateTime::currentSecsSinceEpoch() - 365LL * 86400;
        std::vector<SqlStatement> batch;
        batch.reserve(kRows);
        for (int i = 0; i < kRows; ++i) {
            QString host;
            if (i % 20000 == 7 && i < kRows / 2)
                host = QStringLiteral("bbs.rarely-visited-forum.org");
            else if (percent(random) < 60)
                host = QString::fromLatin1(kPopularHosts[popular(random)]);
            else
                host = QStringLiteral("www.%1%2.com").arg(QLatin1String(kWords[longTail(random) % 20])).arg(longTail(random));
            QString url = QStringLiteral("https://") + host;
            switch (percent(random) % 4) {
            case 0:
                url += QStringLiteral("/s?ie=utf-8&wd=%1&rsv_spt=1&rsv_iqid=0x%2").arg(number(random)).arg(number(random), 0, 16);
                break;
            case 1:
                url += QStringLiteral("/article/2024/%1/%2.html").arg(number(random) % 12 + 1).arg(number(random));
                break;
            case 2:
                url += QStringLiteral("/video/BV1%1x%2/?spm_id_from=333.1007.tianma.1-1-1.click").arg(number(random), 0, 36).arg(number(random), 0, 36);
                break;
            default:
                url += QLatin1Char('/');
                break;
            }
            const QString title = QString::fromUtf8(kTitles[percent(random) % 12]);
            const qint64 time = yearAgo + static_cast<qint64>(i) * (365LL * 86400 / kRows);
            batch.push_back({ QStringLiteral("INSERT INTO qb_history (site_name, site_url, create_time, isclose) VALUES (?, ?, ?, ?)"),
                { title, url, time, percent(random) < 5 ? 1 : 0 } });
        }
        if (!db.ExecuteBatch(batch))
            qFatal("cannot fill the history");
    }
};

BenchHistory& Fixture()
{
    static BenchHistory fixture;
    return fixture;
}

const char* const kTexts[] = { "baidu", "rarely-visited", "zqxjv" };
const char* const kTextNames[] = { "frequent", "rare", "absent" };

// range(0): the text; range(1): 1 through the address index, 0 straight from the table.
void BM_SuggestPerKeystroke(benchmark::State& state)
{
    THistory& history = *Fixture().history;
    const QString text = QString::fromLatin1(kTexts[state.range(0)]);
    const bool indexed = state.range(1) != 0;
    history.Suggest(text); // the index is built at the first keystroke; see BM_FirstKeystroke
    std::vector<double> ms;
    size_t found = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const THistoryList rows = indexed ? history.Suggest(text) : history.SuggestFromTable(text);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count());
        ms.push_back(elapsed.count() * 1000.0);
        found = static_cast<size_t>(rows.size());
        benchmark::DoNotOptimize(rows);
    }
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, static_cast<size_t>(ms.size() * 0.99))];
    state.counters["rows"] = static_cast<double>(found);
    state.SetLabel(QStringLiteral("%1, %2").arg(kTextNames[state.range(0)], indexed ? "index" : "table").toStdString());
}
BENCHMARK(BM_SuggestPerKeystroke)
    ->ArgsProduct({ { 0, 1, 2 }, { 1, 0 } })
    ->UseManualTime()
    ->Iterations(400)
    ->Unit(benchmark::kMillisecond);

// The first keystroke of a run reads every address into the index.
void BM_FirstKeystroke(benchmark::State& state)
{
    BenchHistory& fixture = Fixture();
    for (auto _ : state) {
        THistory fresh(fixture.db);
        benchmark::DoNotOptimize(fresh.Suggest(QStringLiteral("zqxjv")));
    }
}
BENCHMARK(BM_FirstKeystroke)->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
