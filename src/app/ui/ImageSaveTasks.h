#pragma once

#include <QObject>
#include <QString>

#include <list>
#include <memory>
#include <thread>

class THttpClient;

// Downloads of pictures the user saves from a page's menu, each on a worker thread. The
// result comes back on the owner's thread; the tasks end (aborted) with the object.
class TImageSaveTasks : public QObject {
    Q_OBJECT
public:
    explicit TImageSaveTasks(QObject* parent = nullptr);
    ~TImageSaveTasks() override;

    void Start(const QString& address, const QString& fileName);

Q_SIGNALS:
    void Finished(const QString& fileName, bool ok);

private:
    struct Task {
        std::unique_ptr<THttpClient> client;
        std::thread thread;
        bool done = false;
    };
    void Reap();

    std::list<Task> m_tasks;
};
