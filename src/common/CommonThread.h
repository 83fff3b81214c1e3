#pragma once

#include <QThread>

#include <atomic>
#include <functional>

// A worker that runs Task in passes, Interval milliseconds apart, until RepeatCount runs
// are done, Enabled is cleared or Stop is called. It is created without running, runs at the
// lowest priority once started, and deletes itself (on its creator's thread) when its loop
// ends, so its creator must not touch it afterwards; keep a QPointer to call Stop safely.
//
// A synchronised task runs on the main thread while the worker waits for it: the main
// thread must then keep handling events and must not wait for this thread.
class TCommonThread : public QThread {
    Q_OBJECT
public:
    using Callback = std::function<void()>;

    explicit TCommonThread(QObject* parent = nullptr);

    std::atomic<quint32> Interval { 100 };
    std::atomic<bool> Synchronized { true };
    std::atomic<bool> Enabled { true };
    std::atomic<bool> Paused { false };
    std::atomic<qint32> RepeatCount { -1 };
    // Set both before Start; only the worker reads them afterwards.
    Callback Task;
    // Called on the worker once the loop ends because of RepeatCount or Enabled.
    Callback OnDone;

    void SetTask(Callback task) { Task = std::move(task); }
    template <typename Owner>
    void SetTask(Owner* owner, void (Owner::*method)())
    {
        Task = [owner, method] { (owner->*method)(); };
    }

    void Start();
    // Ends the loop at its next test; OnDone is not called.
    void Stop();

protected:
    void run() override;

private:
    bool RunTask();

    std::atomic<bool> m_stopRequested { false };
};
