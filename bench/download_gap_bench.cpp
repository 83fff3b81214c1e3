// Twenty downloads at once from a local server that paces its answers (about three seconds
// each), while the event loop beats every 50 ms: prints the longest gap between beats, that
// is, how long the interface thread could be kept from its work by the transfers' progress
// and finish notices. The window's own drawing comes on top of this.
//
//   download_gap_bench [downloads]

#include "download/DownloadQueue.h"
#include "storage/Db.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

// These three set the length of one answer: 300000 / 6000 = 50 chunks, each after a pause of 60
// ms, make about 3000 ms.
constexpr qint64 kSize = 300000;
constexpr int kChunk = 6000;
constexpr int kChunkPauseMs = 60;

// One paced answer per connection, each on its own thread.
void Answer(int connection)
{
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = recv(connection, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        request.append(buffer, static_cast<size_t>(n));
    }
    char head[160];
    std::snprintf(head, sizeof head, "HTTP/1.1 200 OK\r\nContent-Length: %lld\r\nConnection: close\r\n\r\n",
                  static_cast<long long>(kSize));
    // One buffer shared by all answering threads; they only read it, and C++ makes the
    // initialisation of a local static thread-safe.
    static const std::string chunk(kChunk, 'x');
    bool sent = send(connection, head, std::strlen(head), MSG_NOSIGNAL) > 0;
    for (qint64 left = kSize; sent && left > 0; left -= kChunk) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kChunkPauseMs));
        sent = send(connection, chunk.data(), static_cast<size_t>(std::min<qint64>(left, kChunk)), MSG_NOSIGNAL) > 0;
    }
    close(connection);
}

// Binds to port 0 on the loopback address, so the system chooses a free port, and stores that port
// in *port. Returns -1 on failure and leaves *port untouched.
int Listen(int* port)
{
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 64) != 0
        || getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return -1;
    *port = ntohs(address.sin_port);
    return listener;
}

} // namespace

int main(int argc, char** argv)
{
    // atoi gives 0 for text that is not a number, and max raises that to 1; with 0 downloads the
    // finish count would never match and the loop would run to its time limit.
    const int downloads = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    QCoreApplication app(argc, argv);
    int port = 0;
    const int listener = Listen(&port);
    if (listener < 0) {
        std::perror("listen");
        return 1;
    }
    // Accepting runs beside the event loop, so the server's pauses never hold up the beats being
    // measured. The thread is detached and ends with the process.
    std::thread([listener] {
        for (;;) {
            const int connection = accept(listener, nullptr, nullptr);
            if (connection >= 0)
                std::thread(Answer, connection).detach();
        }
    }).detach();

    QTemporaryDir dir;
    // A scratch copy of the delivered database.
    const QString dbPath = dir.filePath("data.dat");
    TDb db;
    if (!QFile::copy(QStringLiteral(QB_BENCH_DATA_DAT), dbPath) || !db.Open(dbPath))
        return 2;

    // The counters are declared outside the block because the callbacks of the queue and the timer
    // refer to them, and the printout needs them after both are gone.
    int finished = 0;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 worstGap = 0;
    int beats = 0;
    {
        TDownloadQueue queue(db, nullptr);
        queue.OnFinished = [&](const TDownloadInfo&) {
            if (++finished == downloads)
                app.quit();
        };
        QTimer beat;
        beat.setInterval(50);
        QObject::connect(&beat, &QTimer::timeout, [&] {
            // Beats at 50, 100 and 180 ms give gaps of 50, 50 and 80, so worstGap is 80. A loop
            // that is never held up shows about 50, not 0.
            const qint64 now = clock.elapsed();
            worstGap = std::max(worstGap, now - last);
            last = now;
            ++beats;
        });
        // Clock and timer start before the downloads are queued. Time spent in the StartDownload
        // calls therefore delays the first beat and counts as a gap, measured from last = 0.
        clock.start();
        beat.start();
        for (int i = 0; i < downloads; ++i) {
            queue.StartDownload(QStringLiteral("http://127.0.0.1:%1/file%2.bin").arg(port).arg(i),
                                dir.filePath(QStringLiteral("file%1.bin").arg(i)), kSize);
        }
        // After two minutes the loop ends regardless; finished is then below downloads and the
        // exit code is 1.
        QTimer::singleShot(120000, &app, &QCoreApplication::quit);
        app.exec();
    }
    // The elapsed time is read after the block, so it includes the destruction of the queue.
    std::printf("%d downloads of %lld bytes: %lld ms, %d of %d finished, %d beats of 50 ms, longest gap %lld ms\n",
                downloads, static_cast<long long>(kSize), static_cast<long long>(clock.elapsed()), finished, downloads,
                beats, static_cast<long long>(worstGap));
    return finished == downloads ? 0 : 1;
}
