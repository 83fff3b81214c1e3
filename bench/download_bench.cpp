// Downloads one large file (1 GiB unless a size in MiB is given) from a local server with
// TDownload and with `curl -o` and prints wall time, throughput, CPU time and peak memory of
// each. The server streams zeros without storing them; each client runs in its own process
// so that its CPU time and peak resident memory are its own.
//
//   download_bench [MiB]

#include "download/DownloadQueue.h"
#include "storage/Db.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// baselineRssKb stays at -1 unless the child reports a figure through the pipe; the curl run never
// does, and Print then leaves out the "before the transfer" part.
struct RunFigures {
    bool ok = false;
    double wallSeconds = 0;
    double cpuSeconds = 0;
    long peakRssKb = 0;
    long baselineRssKb = -1;
};

// ---- a minimal HTTP server streaming zeros, in a child process -----------------------

void ServeZeros(int listener, qint64 size)
{
    // Static storage starts out as zeros, so the buffer needs no filling, and its 1 MiB stays off
    // the stack.
    static char zeros[1 << 20];
    for (;;) {
        const int connection = accept(listener, nullptr, nullptr);
        if (connection < 0)
            continue;
        std::string request;
        char buffer[4096];
        // A request may arrive in several pieces, so reading goes on until the blank line that
        // ends the HTTP header.
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = recv(connection, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            request.append(buffer, static_cast<size_t>(n));
        }
        qint64 offset = 0;
        // "Range: bytes=" is 13 characters long and atoll stops at the dash: "Range:
        // bytes=1048576-" gives offset 1048576. With a size of 4194304 the answer is then 3145728
        // bytes long. An end position in the range is ignored; the answer runs to the end of the
        // file.
        const size_t range = request.find("Range: bytes=");
        if (range != std::string::npos)
            offset = std::atoll(request.c_str() + range + 13);
        const qint64 length = size - offset;
        char head[256];
        if (range != std::string::npos) {
            std::snprintf(head, sizeof head,
                "HTTP/1.1 206 Partial Content\r\nContent-Length: %lld\r\nContent-Range: bytes %lld-%lld/%lld\r\n"
                "Connection: close\r\n\r\n",
                static_cast<long long>(length), static_cast<long long>(offset), static_cast<long long>(size - 1),
                static_cast<long long>(size));
        } else {
            std::snprintf(head, sizeof head, "HTTP/1.1 200 OK\r\nContent-Length: %lld\r\nConnection: close\r\n\r\n",
                static_cast<long long>(length));
        }
        // MSG_NOSIGNAL turns a client that has gone away into a failed send. Without it SIGPIPE
        // would end the server process, and the next client would find no server.
        bool sent = send(connection, head, std::strlen(head), MSG_NOSIGNAL) > 0;
        for (qint64 left = length; sent && left > 0;) {
            // send may take fewer bytes than offered, so the count goes down by what was really
            // sent. A failure clears sent and ends the loop.
            const ssize_t n = send(connection, zeros, static_cast<size_t>(std::min<qint64>(left, sizeof zeros)), MSG_NOSIGNAL);
            sent = n > 0;
            left -= n;
        }
        close(connection);
    }
}

// ---- the two clients ----------------------------------------------------------------

long ResidentKb(const char* field)
{
    // The field name is passed with its colon. For "VmRSS:" a line such as "VmRSS:     5124 kB"
    // loses its first six characters, is trimmed to "5124 kB" and yields 5124. An unreadable file
    // or a missing field gives -1.
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(static_cast<int>(std::strlen(field))).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// Runs in the child: the queue on a scratch database, one download, exit 0 on success.
// Writes the resident size before the download to the pipe.
int RunTDownload(const QString& url, const QString& target, const QString& dbPath, qint64 size, int reportFd)
{
    int argc = 1;
    char name[] = "download_bench";
    char* argv[] = { name, nullptr };
    // QCoreApplication keeps references to argc and argv, so both are locals that outlive it.
    QCoreApplication app(argc, argv);
    QFile(dbPath).open(QIODevice::WriteOnly);
    TDb db;
    if (!db.Open(dbPath)
        || !db.Execute("CREATE TABLE qb_download (id INTEGER PRIMARY KEY AUTOINCREMENT, file_name varchar (255) NOT NULL, "
                       "url varchar (1000) NOT NULL, position INTEGER NOT NULL, total_size INTEGER NOT NULL, "
                       "finished INTEGER NOT NULL, create_time INTEGER NOT NULL)"))
        return 2;
    // This becomes the exit code: 1 if the time limit ends the loop first, 0 for a complete file,
    // 3 for a wrong size. The early returns use 2 for the database and 4 for the pipe.
    int result = 1;
    {
        // The inner block destroys the queue while app, db and result, which it or its callback
        // refers to, still exist.
        TDownloadQueue queue(db, nullptr);
        queue.OnFinished = [&](const TDownloadInfo& info) {
            result = info.Position == size && QFileInfo(target).size() == size ? 0 : 3;
            app.quit();
        };
        // Taken once the application, database and queue exist, so the distance from here to the
        // peak is the memory added by the transfer.
        const long baseline = ResidentKb("VmRSS:");
        if (write(reportFd, &baseline, sizeof baseline) != sizeof baseline)
            return 4;
        queue.StartDownload(url, target, size);
        // A download that never finishes is given up after 15 minutes, and result keeps its
        // failing value.
        QTimer::singleShot(15 * 60 * 1000, &app, &QCoreApplication::quit);
        app.exec();
    }
    return result;
}

RunFigures Measure(const std::function<int(int)>& child)
{
    RunFigures figures;
    int fds[2];
    if (pipe(fds) != 0)
        return figures;
    // The clock starts before fork, so the wall time includes process creation and, for curl,
    // loading the program.
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        // _exit skips the flush of stdio buffers copied from the parent; with exit, text still
        // waiting there could be printed twice.
        _exit(child(fds[1]));
    }
    // The parent must drop its write end, or the read below would wait forever for a child that
    // wrote nothing, instead of seeing end of file.
    close(fds[1]);
    int status = 0;
    rusage usage {};
    // wait4 returns the usage of this one child, so neither the server nor the other client is
    // mixed into the figures.
    wait4(pid, &status, 0, &usage);
    figures.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    long baseline = -1;
    // Reading after the child has ended is fine because a single long fits in the pipe's buffer,
    // so the child's write does not wait for a reader.
    if (read(fds[0], &baseline, sizeof baseline) == sizeof baseline)
        figures.baselineRssKb = baseline;
    close(fds[0]);
    figures.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    figures.cpuSeconds = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
    // Linux gives ru_maxrss in kilobytes, the same unit as the baseline from /proc.
    figures.peakRssKb = usage.ru_maxrss;
    return figures;
}

void Print(const char* tool, const RunFigures& f, qint64 size)
{
    const double mib = static_cast<double>(size) / (1024.0 * 1024.0);
    std::printf("%-10s %-4s %8.2f s %9.1f MiB/s %8.2f s CPU %8.1f MiB peak RSS", tool, f.ok ? "ok" : "FAIL", f.wallSeconds,
        mib / f.wallSeconds, f.cpuSeconds, f.peakRssKb / 1024.0);
    if (f.baselineRssKb >= 0)
        std::printf(" (%.1f MiB before the transfer)", f.baselineRssKb / 1024.0);
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    const qint64 mib = argc > 1 ? std::atoll(argv[1]) : 1024;
    const qint64 size = mib * 1024 * 1024;

    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port is left at 0, so the system picks a free one, and getsockname writes it back into
    // address for the URL below.
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 16) != 0
        || getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::perror("listen");
        return 1;
    }
    // The socket is already listening before the fork, so a client that connects before the child
    // reaches accept waits in the backlog instead of being refused.
    const pid_t server = fork();
    if (server == 0) {
        ServeZeros(listener, size);
        _exit(0);
    }
    close(listener);

    QByteArray folderTemplate = (QDir::tempPath() + "/download_bench.XXXXXX").toLocal8Bit();
    // mkdtemp replaces the X characters in place and returns the same buffer, so folderTemplate
    // must live as long as folder is used.
    const char* folder = mkdtemp(folderTemplate.data());
    if (!folder) {
        kill(server, SIGTERM);
        return 1;
    }
    const QString dir = QString::fromLocal8Bit(folder);
    const QString url = QStringLiteral("http://127.0.0.1:%1/zeros.bin").arg(ntohs(address.sin_port));
    std::printf("Downloading %lld MiB from %s into %s\n", static_cast<long long>(mib), url.toUtf8().constData(), folder);

    const QString curlTarget = dir + "/curl.bin";
    const RunFigures curl = Measure([&](int) {
        const QByteArray target = curlTarget.toLocal8Bit();
        const QByteArray source = url.toUtf8();
        // execlp returns only when curl could not be started; 127 is the shell's code for a
        // command not found. With -f an HTTP error also gives a failing exit code.
        execlp("curl", "curl", "-s", "-f", "-o", target.constData(), source.constData(), static_cast<char*>(nullptr));
        return 127;
    });
    if (QFileInfo(curlTarget).size() != size)
        std::printf("curl wrote %lld bytes\n", static_cast<long long>(QFileInfo(curlTarget).size()));
    // Removed before the second run, so the disk never has to hold both large files.
    QFile::remove(curlTarget);

    const QString ownTarget = dir + "/tdownload.bin";
    const RunFigures own = Measure([&](int reportFd) { return RunTDownload(url, ownTarget, dir + "/data.dat", size, reportFd); });
    QFile::remove(ownTarget);
    QFile::remove(dir + "/data.dat");
    // rmdir removes only an empty folder, so the files go first.
    rmdir(folder);

    // ServeZeros loops forever, so the server has to be ended by a signal; waitpid then collects
    // it.
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);

    Print("curl -o", curl, size);
    Print("TDownload", own, size);
    return curl.ok && own.ok ? 0 : 1;
}
