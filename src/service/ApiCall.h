#pragma once

#include "service/BaseApi.h"

#include <QJsonValue>
#include <QObject>

#include <memory>
#include <thread>

// Runs one service API call on a worker thread so that no window waits for the network.
// Finished arrives on the thread that created the object. A failure is written to the log
// as one line. Deleting the object breaks the call off and waits for its worker.
class TApiCall : public QObject {
    Q_OBJECT
public:
    TApiCall(std::unique_ptr<TBaseApi> api, QString module, QString action, QList<TParam> params,
             QObject* parent = nullptr);
    ~TApiCall() override;

    void Start();
    bool IsRunning() const { return m_worker.joinable(); }

Q_SIGNALS:
    // ok false: error holds the message of the failure; result is undefined.
    void Finished(bool ok, const QJsonValue& result, const QString& error);

private:
    void Deliver(bool ok, const QJsonValue& result, const QString& error);

    std::unique_ptr<TBaseApi> m_api;
    QString m_module;
    QString m_action;
    QList<TParam> m_params;
    std::thread m_worker;
};

// A message made fit for one log line: line breaks become spaces, long texts are cut.
QString OneLogLine(const QString& message, int maxLength = 300);
