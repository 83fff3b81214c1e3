/*
 * Runs one blocking API call on a thread and brings its outcome back through a queued Deliver,
 * which joins the thread and emits Finished. A joinable m_worker doubles as the running mark.
 */
#include "service/ApiCall.h"

#include "common/Log.h"

#include <QMetaObject>

QString OneLogLine(const QString& message, int maxLength)
{
    QString line = message.simplified();
    // With the limit 300, a text of 310 characters becomes 300 plus three dots.
    if (line.size() > maxLength)
        line = line.left(maxLength) + QStringLiteral("...");
    return line;
}

TApiCall::TApiCall(std::unique_ptr<TBaseApi> api, QString module, QString action, QList<TParam> params,
                   QObject* parent)
    : QObject(parent)
    , m_api(std::move(api))
    , m_module(std::move(module))
    , m_action(std::move(action))
    , m_params(std::move(params))
{
}

TApiCall::~TApiCall()
{
    if (m_worker.joinable()) {
        // Aborting first spares the join a wait for the full time-out.
        m_api->Abort();
        m_worker.join();
    }
    // A result posted meanwhile is dropped with this object.
}

void TApiCall::Start()
{
    if (m_worker.joinable())
        return;
    m_worker = std::thread([this] {
        bool ok = false;
        QJsonValue result;
        QString error;
        // An exception leaving the thread function would end the process. TApiError is caught
        // first because it derives from std::exception.
        try {
            result = m_api->Call(m_module, m_action, m_params);
            ok = true;
        } catch (const TApiError& e) {
            error = e.Message();
        } catch (const std::exception& e) {
            error = QString::fromLocal8Bit(e.what());
        }
        if (!ok && !m_api->IsAborted())
            WriteLog(QStringLiteral("Service API %1/%2 failed: %3").arg(m_module, m_action, OneLogLine(error)));
        QMetaObject::invokeMethod(
            this, [this, ok, result, error] { Deliver(ok, result, error); }, Qt::QueuedConnection);
    });
}

void TApiCall::Deliver(bool ok, const QJsonValue& result, const QString& error)
{
    // Joined before the signal, so IsRunning is already false for its receivers.
    if (m_worker.joinable())
        m_worker.join();
    Q_EMIT Finished(ok, result, error);
}
