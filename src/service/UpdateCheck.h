#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

class THttpClient;

// Shown in the update bar when the manifest gives no message of its own.
inline constexpr const char* kDefaultUpdateMessage = "发现新版本，确定要更新吗？";

// What the update bar offers: its text and the command line of the updater.
struct TUpdateOffer {
    QString Message;
    QString Parameters;
};

// The updater's one argument: {"ExeName":<exeName>,"FileName":"update.rar"} written
// compactly, as UTF-8, in Base64 without line breaks.
QString UpdaterParameters(const QString& exeName);

// The manifest "ver.html" judged: an offer when it is a JSON object whose "Version"
// (trimmed, as text) is neither empty nor the program's own version. Any other text is
// offered, older ones included. Names are case-sensitive. why is set to the reason when
// there is no offer and the manifest itself was at fault (empty when it merely names our
// version).
std::optional<TUpdateOffer> ReadUpdateManifest(const QByteArray& body, const QString& exeName,
                                               QString* why = nullptr);

// The file name of the running executable, without its folder.
QString OwnExecutableName();

// Fetches the manifest once, in the background, so that no window waits for the update
// server: no redirect is followed, the exchange is bounded by a connect and a total
// time-out, and a manifest larger than kMaxManifestBytes is refused. Offered arrives on
// the creating thread when there is something to offer, then Finished in every case; a
// failure is written to the log as one line. Deleting the object breaks the check off.
class TUpdateCheck : public QObject {
    Q_OBJECT
public:
    static constexpr int kConnectTimeoutMs = 5000;
    static constexpr int kTotalTimeoutMs = 10000;
    static constexpr qint64 kMaxManifestBytes = 64 * 1024;

    explicit TUpdateCheck(QObject* parent = nullptr);
    ~TUpdateCheck() override;

    void SetTimeouts(int connectMs, int totalMs);
    // updateRoot ends with "/"; the manifest is updateRoot + "ver.html".
    void Start(const QString& updateRoot, const QString& exeName);
    bool IsRunning() const { return m_worker.joinable(); }

Q_SIGNALS:
    void Offered(const QString& message, const QString& parameters);
    void Finished();

private:
    void Run(const QString& url, const QString& exeName);
    void Deliver(const std::optional<TUpdateOffer>& offer);

    int m_connectTimeoutMs = kConnectTimeoutMs;
    int m_totalTimeoutMs = kTotalTimeoutMs;
    std::unique_ptr<THttpClient> m_client;
    std::thread m_worker;
};

// The answer "是": starts programFolder + "Update" with the parameters as its one argument
// and programFolder as its working folder, straight, without a shell. False (and one log
// line) when the program is missing or cannot start; the browser closes either way.
bool StartUpdater(const QString& programFolder, const QString& parameters);
