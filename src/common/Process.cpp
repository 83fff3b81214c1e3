#include "common/Process.h"

#include "common/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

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
    return QString::fromLocal8Bit(file.readAll()).trimmed();
}

QString ExecutablePath(const QString& procDir)
{
    char buffer[PATH_MAX];
    const QByteArray link = QFile::encodeName(procDir + QStringLiteral("/exe"));
    const ssize_t n = ::readlink(link.constData(), buffer, sizeof buffer);
    if (n <= 0)
        return {};
    QString path = QFile::decodeName(QByteArray(buffer, static_cast<int>(n)));
    // The link of a program whose file was replaced or removed carries this mark.
    const QString deleted = QStringLiteral(" (deleted)");
    if (path.endsWith(deleted))
        path.chop(deleted.size());
    return path;
}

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
    for (const qint64 pid : FindProcessesByName(name))
        result = ::kill(static_cast<pid_t>(pid), SIGTERM) == 0;
    return result;
}

bool RunAndWait(const QString& program, const QStringList& arguments, const QString& workingFolder)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(workingFolder.isEmpty() ? QFileInfo(program).absolutePath() : workingFolder);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted(-1))
        return false;
    QCoreApplication* app = QCoreApplication::instance();
    const bool mainThread = app && QThread::currentThread() == app->thread();
    while (!process.waitForFinished(100)) {
        if (process.state() == QProcess::NotRunning)
            break;
        if (mainThread)
            QCoreApplication::processEvents();
    }
    return true;
}

void DelayWithMessages(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) {
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
}

bool StartNewBrowserWindow(const QString& address)
{
    QStringList arguments;
    if (!address.isEmpty())
        arguments << QStringLiteral("--") << address;
    return QProcess::startDetached(QCoreApplication::applicationFilePath(), arguments, AppDir);
}
