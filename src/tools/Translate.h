#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class THttpClient;

// The installation's settings file, AppDir + "dat/install.ini": values an installation may
// change without a new build. The translation API key is its "Translate/ApiKey".
QString InstallSettingsFile(const QString& appDir);
// The API key of the translation service; empty when the file or the value is missing.
QString ReadTranslateApiKey(const QString& appDir);

// The form encoding of the translation request: UTF-8; ASCII letters, digits and
// * @ . _ - $ ! ' ( ) unchanged; a space as "+"; every other byte as "%XX" (upper case).
QByteArray EncodeTranslateText(const QString& text);

// TranslateRoot() + "openapi.do?keyfrom=TaldricBrowser&key=" + key
// + "&type=data&doctype=json&version=1.1&q=" + the encoded line.
QString TranslateRequestUrl(const QString& apiKey, const QString& line);

// Element 0 of the answer's "translation" array; empty for anything else.
QString TranslationFromAnswer(const QByteArray& body);

// One request on the calling thread: the translation, or empty on any failure (network,
// HTTP status, time-out, an answer without a translation). No redirect is followed.
QString TranslateLine(THttpClient& client, const QString& apiKey, const QString& line);

// Translates lines one after another on a worker thread. Results arrive as queued signals
// on the thread that created the job; a receiver that is destroyed meanwhile simply stops
// receiving them, and Cancel breaks the running request off at once.
class TTranslateJob : public QObject {
    Q_OBJECT
public:
    // Both time-outs in milliseconds; the service's own defaults wait for ever.
    static constexpr int kConnectTimeoutMs = 10000;
    static constexpr int kReadTimeoutMs = 15000;

    // Starts at once. Empty lines (after trimming) are skipped and give no result.
    // The job deletes itself once the worker has ended.
    static TTranslateJob* Start(const QStringList& lines, const QString& apiKey, int readTimeoutMs = kReadTimeoutMs);

    // Thread-safe; no signal follows.
    void Cancel();

Q_SIGNALS:
    // One per non-empty line, in input order; empty when that line failed.
    void LineTranslated(const QString& translation);
    void Finished();

private:
    TTranslateJob() = default;
    struct Shared;
    std::shared_ptr<Shared> m_shared;
};
