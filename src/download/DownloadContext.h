#pragma once

#include <QByteArray>
#include <QString>

// What the page a download came from would have sent with the request: its session
// cookies, its address as referrer and the engine's user agent. The engine's own transfer
// is cancelled and a worker fetches the file, so without them a download behind a log-in
// fetches the log-in page. Held in memory only: the cookies are a secret and are never
// written to the table or the log.
struct TDownloadContext {
    QByteArray Cookies; // "name=value; name2=value2", empty when none
    QByteArray Referrer; // encoded address, without fragment
    QByteArray UserAgent; // empty: the worker's own

    bool operator==(const TDownloadContext& other) const
    {
        return Cookies == other.Cookies && Referrer == other.Referrer && UserAgent == other.UserAgent;
    }
};

// Any thread. An engine records the context of an address just before it hands the
// download over; the queue takes it for every worker it starts for that address, a
// continued download included. Only the most recent addresses are kept.
void RememberDownloadContext(const QString& url, const TDownloadContext& context);
// An empty context when none was recorded for the address.
TDownloadContext DownloadContextOf(const QString& url);
