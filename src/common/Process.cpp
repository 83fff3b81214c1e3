/*
 * Finds, signals, starts and waits for other processes, through /proc and QProcess. The search
 * walks the numbered folders of /proc and tests each with one matcher; the signalling call takes
 * its targets from that same search, so both agree on what a match is. The two waiting calls share
 * a pattern: a nested event loop that a signal ends, then a second loop that goes on handling
 * events should the first return early.
 */
#include "common/Process.h"

#include "common/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <climits>
#include <sys/types.h>
#include <unistd.h>

namespace {

QString CommandName(const QString& procDir)
{
    QFile file(procDir + QStringLiteral("/comm"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The kernel ends this file with a line break; left in, it would keep every comparison from
    // matching.
    return QString::fromLocal8Bit(file.readAll()).trimmed();
}

QString ExecutablePath(const QString& procDir)
{
    char buffer[PATH_MAX];
    const QByteArray link = QFile::encodeName(procDir + QStringLiteral("/exe"));
    const ssize_t n = ::readlink(link.constData(), buffer, sizeof buffer);
    // readlink adds no terminating zero, so the count n alone bounds the text. An error gives -1
    // and ends in the empty path, as for a process that has just gone or may not be inspected.
    if (n <= 0)
        return {};
    QString path = QFile::decodeName(QByteArray(buffer, static_cast<int>(n)));
    // The link of a program whose file was replaced or removed carries this mark.
    const QString deleted = QStringLiteral(" (deleted)");
    if (path.endsWith(deleted))
        path.chop(deleted.size());
    return path;
}

// The wanted name must arrive in upper case, since only the process's side is converted here. The
// kernel keeps just 15 characters of an ordinary program's command name, so a longer name can
// match only through the executable's path.
bool ProcessMatches(const QString& procDir, const QString& wanted)
{
    if (CommandName(procDir).toUpper() == wanted)
        return true;
    const QString exe = ExecutablePath(procDir);
    if (exe.isEmpty())
        return false;
    return exe.toUpper() == wanted || QFileInfo(exe).fileName().toUpper() == wanted;
}

} // namespace

QList<qint64> FindProcessesByName(const QString& name)
{
    QList<qint64> found;
    if (name.isEmpty())
        return found;
    const QString wanted = name.toUpper();
    const qint64 self = ::getpid();
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        // Entries such as "self" fail the number conversion.
        if (!number || pid <= 0 || pid == self)
            continue;
        if (ProcessMatches(QStringLiteral("/proc/") + entry, wanted))
            found << pid;
    }
    return found;
}

bool KillProcessByName(const QString& name)
{
    bool result = false;
    // SIGTERM can be caught or ignored, so success means the signal was sent, not that the process
    // has ended.
    for (const qint64 pid : FindProcessesByName(name))
        result = ::kill(static_cast<pid_t>(pid), SIGTERM) == 0;
    return result;
}

bool RunAndWait(const QString& program, const QStringList& arguments, const QString& workingFolder)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    // For a bare program name without a folder, absolutePath yields the current folder.
    process.setWorkingDirectory(workingFolder.isEmpty() ? QFileInfo(program).absolutePath() : workingFolder);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted(-1))
        return false;
    QCoreApplication* app = QCoreApplication::instance();
    // Blocking is enough on a worker thread or without an application object. True says that the
    // program ran; its exit code is not examined.
    if (!app || QThread::currentThread() != app->thread()) {
        process.waitForFinished(-1);
        return true;
    }
    // The window goes on handling events until the program's end is reported.
    QEventLoop loop;
    QObject::connect(&process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &loop,
        &QEventLoop::quit);
    // If the end was already reported, finished will not come again and exec would wait for a quit
    // that never arrives.
    if (process.state() != QProcess::NotRunning)
        loop.exec();
    // A quit of the application ends every loop of the thread at once and keeps new ones from
    // starting: the rest of the wait still handles events.
    while (process.state() != QProcess::NotRunning)
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    return true;
}

void DelayWithMessages(int milliseconds)
{
    if (milliseconds <= 0)
        return;
    if (!QCoreApplication::instance()) {
        QThread::msleep(static_cast<unsigned long>(milliseconds));
        return;
    }
    QEventLoop loop;
    QTimer timer;
    // The last loop relies on this too: a single-shot timer turns inactive once it fires.
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(milliseconds);
    loop.exec();
    // As in RunAndWait: a quit of the application must not cut the wait short.
    while (timer.isActive())
        loop.processEvents(QEventLoop::WaitForMoreEvents);
}

bool StartNewBrowserWindow(const QString& address)
{
    QStringList arguments;
    if (!address.isEmpty())
        arguments << QStringLiteral("--") << address;
    // AppDir must have been filled by InitSharedPaths before. The new process is detached and
    // outlives this one.
    return QProcess::startDetached(QCoreApplication::applicationFilePath(), arguments, AppDir);
}
