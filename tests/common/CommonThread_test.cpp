/*
 * Runs TCommonThread through whole lifetimes: a test sets its fields, hands it a task, calls Start
 * and then waits in a local event loop until the thread object has destroyed itself. The tasks and
 * OnDone handlers capture test locals by reference, so results are read after that wait and the
 * pointer is not used again. Between them the tests separate the ways the loop can end: count
 * reached, Stop, Enabled cleared, or an exception.
 */
#include "common/CommonThread.h"
#include "support/CoreApp.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <mutex>
#include <vector>

namespace {

class CommonThreadTest : public ::testing::Test {
protected:
    void SetUp() override { EnsureCoreApp(); }

    // Runs the event loop until the thread has deleted itself (false after ten seconds).
    static bool WaitUntilGone(TCommonThread* thread)
    {
        // Both the destroyed signal and the timeout quit the same loop; the QPointer, cleared when
        // the object dies, tells them apart. The thread must still exist on entry.
        QPointer<TCommonThread> watch(thread);
        QEventLoop loop;
        QObject::connect(thread, &QObject::destroyed, &loop, &QEventLoop::quit);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        // Running the loop here also lets the main thread execute synchronized tasks, which a
        // blocking wait would hold up.
        loop.exec();
        return watch.isNull();
    }

    static void Spin(int milliseconds)
    {
        QEventLoop loop;
        QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
        loop.exec();
    }
};

TEST_F(CommonThreadTest, RepeatCountRunsThenCallsOnDoneOnce)
{
    std::mutex lock;
    std::vector<qint64> runs;
    std::vector<QThread::Priority> priorities;
    std::atomic<int> done { 0 };
    QElapsedTimer clock;

    auto* thread = new TCommonThread;
    thread->RepeatCount = 3;
    thread->Synchronized = false;
    thread->SetTask([&] {
        std::lock_guard<std::mutex> guard(lock);
        runs.push_back(clock.elapsed());
        priorities.push_back(QThread::currentThread()->priority());
    });
    thread->OnDone = [&] { ++done; };

    // Constructing and configuring must not start anything, so the thread gets 50 ms in which it
    // could wrongly run.
    Spin(50);
    EXPECT_FALSE(thread->isRunning());
    EXPECT_TRUE(runs.empty());

    clock.start();
    thread->Start();
    ASSERT_TRUE(WaitUntilGone(thread));
    ASSERT_EQ(runs.size(), 3u);
    // Interval is left at its default here; the gap between passes must be at least 95 ms.
    EXPECT_GE(runs[1] - runs[0], 95);
    EXPECT_GE(runs[2] - runs[1], 95);
    EXPECT_EQ(done, 1);
    for (QThread::Priority p : priorities)
        EXPECT_EQ(p, QThread::LowestPriority);
}

TEST_F(CommonThreadTest, SynchronizedTaskRunsOnTheMainThread)
{
    // Needs no mutex: with Synchronized left at its default, the task runs on the main thread,
    // which also reads the vector.
    std::vector<QThread*> threads;
    QThread* worker = nullptr;
    auto* thread = new TCommonThread;
    thread->RepeatCount = 2;
    thread->Interval = 10;
    thread->SetTask([&] { threads.push_back(QThread::currentThread()); });
    thread->OnDone = [&] { worker = QThread::currentThread(); };
    thread->Start();
    ASSERT_TRUE(WaitUntilGone(thread));
    ASSERT_EQ(threads.size(), 2u);
    EXPECT_EQ(threads[0], QCoreApplication::instance()->thread());
    EXPECT_EQ(threads[1], QCoreApplication::instance()->thread());
    EXPECT_NE(worker, nullptr);
    EXPECT_NE(worker, QCoreApplication::instance()->thread());
}

TEST_F(CommonThreadTest, StopEndsTheLoopWithoutOnDone)
{
    std::atomic<int> runs { 0 };
    std::atomic<int> done { 0 };
    auto* thread = new TCommonThread;
    thread->Synchronized = false;
    thread->Interval = 5;
    thread->SetTask([&] { ++runs; });
    thread->OnDone = [&] { ++done; };
    thread->Start();
    QElapsedTimer clock;
    clock.start();
    // Sleeping without an event loop works because this task runs on the worker.
    while (runs < 3 && clock.elapsed() < 10000)
        QThread::msleep(1);
    thread->Stop();
    ASSERT_TRUE(WaitUntilGone(thread));
    EXPECT_GE(runs, 3);
    EXPECT_EQ(done, 0);
}

TEST_F(CommonThreadTest, PausedPassesSkipTheTaskAndClearingEnabledCallsOnDone)
{
    std::atomic<int> runs { 0 };
    std::atomic<int> done { 0 };
    auto* thread = new TCommonThread;
    thread->Synchronized = false;
    thread->Interval = 5;
    thread->Paused = true;
    thread->SetTask([&] { ++runs; });
    thread->OnDone = [&] { ++done; };
    thread->Start();
    // At an interval of 5 ms this leaves time for several paused passes.
    Spin(50);
    thread->Enabled = false;
    ASSERT_TRUE(WaitUntilGone(thread));
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(done, 1);
}

class Owner {
public:
    void Work() { ++m_calls; }
    int m_calls = 0;
};

TEST_F(CommonThreadTest, MethodTaskAndAThrowingTaskEndTheLoop)
{
    Owner owner;
    auto* thread = new TCommonThread;
    thread->RepeatCount = 1;
    thread->Synchronized = false;
    thread->SetTask(&owner, &Owner::Work);
    thread->Start();
    ASSERT_TRUE(WaitUntilGone(thread));
    EXPECT_EQ(owner.m_calls, 1);

    std::atomic<int> runs { 0 };
    std::atomic<int> done { 0 };
    thread = new TCommonThread;
    thread->Interval = 5;
    // RepeatCount is not set, so a count of one shows that the exception ended the loop.
    thread->SetTask([&] {
        ++runs;
        throw std::runtime_error("task failed");
    });
    thread->OnDone = [&] { ++done; };
    thread->Start();
    ASSERT_TRUE(WaitUntilGone(thread));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(done, 0);
}

} // namespace
