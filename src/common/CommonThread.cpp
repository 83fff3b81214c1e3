/*
 * Runs a task in repeated passes on a worker thread, or on the main thread while the worker waits.
 * The control fields are atomics read afresh on each pass, so another thread can change them while
 * the loop runs.
 */
#include "common/CommonThread.h"

#include "common/Log.h"

#include <QCoreApplication>

#include <exception>

TCommonThread::TCommonThread(QObject* parent)
    : QThread(parent)
{
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

void TCommonThread::Start()
{
    start(QThread::LowestPriority);
}

void TCommonThread::Stop()
{
    // The stop mark comes first: the loop that then sees Enabled cleared knows why.
    m_stopRequested = true;
    Enabled = false;
}

namespace {

// An exception must leave neither the thread nor the main thread's event loop.
bool Guarded(const TCommonThread::Callback& call)
{
    try {
        call();
        return true;
    } catch (const std::exception& e) {
        WriteLog(QStringLiteral("Exception: ") + QString::fromLocal8Bit(e.what()));
    } catch (...) {
        WriteLog(QStringLiteral("Exception: unknown"));
    }
    return false;
}

} // namespace

bool TCommonThread::RunTask()
{
    if (!Task)
        return true;
    QCoreApplication* app = QCoreApplication::instance();
    if (!Synchronized || !app)
        return Guarded(Task);
    bool ok = false;
    // The worker blocks until the lambda has run, so ok can be captured by reference.
    QMetaObject::invokeMethod(app, [&] { ok = Guarded(Task); }, Qt::BlockingQueuedConnection);
    return ok;
}

void TCommonThread::run()
{
    qint32 runs = 0;
    while (!m_stopRequested) {
        const qint32 limit = RepeatCount;
        if (Enabled && (limit == -1 || runs < limit)) {
            if (!Paused) {
                // A task that threw ends the thread here, without OnDone.
                if (!RunTask())
                    return;
                ++runs;
            }
            // Paused passes sleep too but are not counted. The last run is also followed by a
            // sleep, so OnDone comes one Interval after it.
            QThread::msleep(Interval);
        } else {
            if (!m_stopRequested && OnDone)
                Guarded(OnDone);
            return;
        }
    }
}
