#pragma once

// Shared by the download tests: a private database, a scratch folder, the test CA trusted
// through QUORVANE_EXTRA_CA, posted events delivered by a QCoreApplication, and routes
// that serve a known payload.

#include "common/Messages.h"
#include "download/Download.h"
#include "download/DownloadInfo.h"
#include "storage/Db.h"
#include "support/CoreApp.h"
#include "support/TestDb.h"
#include "support/TestServer.h"
#include "support/Wait.h"

#include <QFile>
#include <QObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

// Bytes whose value depends on their offset, so a shifted write shows.
inline std::string Payload(size_t size)
{
    std::string data(size, '\0');
    for (size_t i = 0; i < size; ++i)
        data[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return data;
}

inline std::string ReadFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll().toStdString();
}

inline bool WriteFile(const QString& path, const std::string& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data.data(), static_cast<qint64>(data.size())) == static_cast<qint64>(data.size());
}

// What the server saw: the Range header (or "-" when absent) and target of each request.
class RequestLog {
public:
    void Add(const httplib::Request& request)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_ranges.push_back(request.has_header("Range") ? request.get_header_value("Range") : "-");
        m_targets.push_back(request.target);
        m_agents.push_back(request.get_header_value("User-Agent"));
    }
    std::vector<std::string> Ranges() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_ranges;
    }
    std::vector<std::string> Targets() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_targets;
    }
    std::vector<std::string> Agents() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_agents;
    }
    size_t Count() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_ranges.size();
    }

private:
    mutable std::mutex m_lock;
    std::vector<std::string> m_ranges;
    std::vector<std::string> m_targets;
    std::vector<std::string> m_agents;
};

// Serves the payload with a length; cpp-httplib answers a Range with 206 and the tail.
inline void ServeFile(TestServer& server, const std::string& pattern, const std::string& payload, RequestLog& log)
{
    server.Routes().Get(pattern, [&payload, &log](const httplib::Request& request, httplib::Response& response) {
        log.Add(request);
        response.set_content(payload, "application/octet-stream");
    });
}

// Serves the payload chunked, in pieces with pauses, ignoring any Range: the whole file,
// status 200, no announced size.
inline void ServeChunked(TestServer& server, const std::string& pattern, const std::string& payload, RequestLog& log,
    size_t piece = 16384, int pauseMs = 0)
{
    server.Routes().Get(pattern, [&server, &payload, &log, piece, pauseMs](const httplib::Request& request, httplib::Response& response) {
        log.Add(request);
        response.status = 200;
        response.set_chunked_content_provider("application/octet-stream",
            [&server, &payload, piece, pauseMs](size_t offset, httplib::DataSink& sink) {
                if (offset >= payload.size()) {
                    sink.done();
                    return true;
                }
                if (pauseMs > 0 && !server.Pause(pauseMs))
                    return false;
                const size_t n = std::min(piece, payload.size() - offset);
                return sink.write(payload.data() + offset, n);
            });
    });
}

// Counts the completion notices the queue sends to its owner.
class OwnerProbe : public QObject {
public:
    bool event(QEvent* event) override
    {
        if (event->type() == EventType(WM_DOWNLOAD_FINISHED))
            ++Finished;
        return QObject::event(event);
    }
    int Finished = 0;
};

class DownloadFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureCoreApp();
        ASSERT_TRUE(m_db.Open(m_file.Path()));
        ASSERT_TRUE(m_dir.isValid());
        qputenv("QUORVANE_EXTRA_CA", TestCa::Instance().CaFile().toUtf8());
    }
    void TearDown() override { qunsetenv("QUORVANE_EXTRA_CA"); }

    QString Target(const QString& name) const { return m_dir.path() + "/" + name; }

    static TDownloadTimings Fast()
    {
        TDownloadTimings timings;
        timings.Attempts = 3;
        timings.RetryPauseMs = 100;
        timings.ReadTimeoutMs = 3000;
        timings.ConnectTimeoutMs = 3000;
        return timings;
    }

    // The row as the table holds it; State 255 when there is none.
    TDownloadInfo Row(const QString& url)
    {
        TDownloadInfo info;
        info.State = 255;
        auto result = m_db.Query("SELECT file_name, url, position, total_size, finished FROM qb_download WHERE url = ?", { url });
        if (result && !result->Eof()) {
            info.FileName = result->Text("file_name");
            info.Url = result->Text("url");
            info.Position = result->Int("position");
            info.TotalSize = result->Int("total_size");
            info.State = static_cast<quint8>(result->Int("finished"));
        }
        return info;
    }

    int RowCount()
    {
        auto result = m_db.Query("SELECT COUNT(*) AS n FROM qb_download");
        return result ? static_cast<int>(result->Int("n")) : -1;
    }

    bool InsertRow(const QString& url, const QString& file, qint64 position, qint64 total, int state)
    {
        return m_db.Execute("INSERT INTO qb_download (file_name, url, position, total_size, finished, create_time) "
                            "VALUES (?, ?, ?, ?, ?, 0)",
            { file, url, position, total, state });
    }

    TestDb m_file;
    TDb m_db;
    QTemporaryDir m_dir;
};
