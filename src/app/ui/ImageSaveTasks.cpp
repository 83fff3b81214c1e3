/*
 * Runs each download on its own thread and writes it to disk through QSaveFile. The task list is
 * touched only on the owner's thread, so it needs no lock.
 */
#include "app/ui/ImageSaveTasks.h"

#include "common/HttpClient.h"

#include <QFile>
#include <QMetaObject>
#include <QSaveFile>

TImageSaveTasks::TImageSaveTasks(QObject* parent)
    : QObject(parent)
{
}

TImageSaveTasks::~TImageSaveTasks()
{
    // Aborts all tasks before joining any, so the waits overlap instead of adding up.
    for (Task& task : m_tasks)
        task.client->Abort();
    for (Task& task : m_tasks) {
        if (task.thread.joinable())
            task.thread.join();
    }
}

void TImageSaveTasks::Start(const QString& address, const QString& fileName)
{
    Reap();
    m_tasks.emplace_back();
    // A std::list never moves its elements, so this pointer stays valid while other tasks come and
    // go.
    Task* task = &m_tasks.back();
    task->client = std::make_unique<THttpClient>();
    THttpClient* client = task->client.get();
    task->thread = std::thread([this, task, client, address, fileName] {
        bool ok = false;
        QSaveFile file(fileName);
        if (file.open(QIODevice::WriteOnly)) {
            client->SetBodySink([&file](const char* data, size_t size) {
                return file.write(data, static_cast<qint64>(size)) == static_cast<qint64>(size);
            });
            // The target is replaced only by commit, so a failed download leaves an existing file
            // untouched.
            ok = client->Get(address).Ok && file.commit();
            if (!ok)
                file.cancelWriting();
        }
        // Posted to this object, which outlives the thread: its destructor joins it.
        QMetaObject::invokeMethod(this, [this, task, fileName, ok] {
            task->done = true;
            Q_EMIT Finished(fileName, ok);
        }, Qt::QueuedConnection);
    });
}

void TImageSaveTasks::Reap()
{
    for (auto it = m_tasks.begin(); it != m_tasks.end();) {
        if (it->done) {
            // Destroying a thread that is still joinable would end the program.
            it->thread.join();
            it = m_tasks.erase(it);
        } else {
            ++it;
        }
    }
}
