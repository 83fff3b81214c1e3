#include "common/StartupTrace.h"

#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QStringList>

#include <unistd.h>

namespace {

struct TTrace {
    bool on = false;
    QString file;
    QElapsedTimer clock;
    double startOffsetMs = 0; // from the process's start to the first mark
    QStringList lines;
};

// How long the process had been running when the trace began: its start time and the
// system's uptime, both counted from boot.
double ProcessAgeMs()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    QFile uptime(QStringLiteral("/proc/uptime"));
    if (!stat.open(QIODevice::ReadOnly) || !uptime.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray statText = stat.readAll();
    // The fields after the command name, which may hold blanks, start after its ")".
    const QList<QByteArray> fields = statText.mid(statText.lastIndexOf(')') + 2).split(' ');
    const long ticks = sysconf(_SC_CLK_TCK);
    if (fields.size() < 20 || ticks <= 0)
        return 0;
    const double startedMs = fields[19].toDouble() * 1000.0 / ticks;
    const double uptimeMs = uptime.readAll().split(' ').value(0).toDouble() * 1000.0;
    return uptimeMs > startedMs ? uptimeMs - startedMs : 0;
}

TTrace& Trace()
{
    static TTrace trace = [] {
        TTrace t;
        t.file = qEnvironmentVariable("QUORVANE_STARTUP_TRACE");
        t.on = !t.file.isEmpty();
        if (t.on) {
            t.startOffsetMs = ProcessAgeMs();
            t.clock.start();
        }
        return t;
    }();
    return trace;
}

} // namespace

void TraceStartup(const char* phase)
{
    TTrace& trace = Trace();
    if (!trace.on)
        return;
    trace.lines << QStringLiteral("%1 ms  %2").arg(trace.startOffsetMs + trace.clock.nsecsElapsed() / 1e6, 7, 'f', 1)
                           .arg(QString::fromUtf8(phase));
}

void WriteStartupTrace()
{
    TTrace& trace = Trace();
    if (!trace.on || trace.lines.isEmpty())
        return;
    QFile file(trace.file);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write((trace.lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    trace.lines.clear();
}
