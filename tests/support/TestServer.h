#pragma once

#include <QString>
#include <QTemporaryDir>

#include <httplib.h>

#include <atomic>
#include <memory>
#include <thread>

// A certificate and its private key, PEM files.
struct TestCert {
    QString CertFile;
    QString KeyFile;
};

// A certificate authority made for this test run with the openssl command, in a scratch
// folder that lives as long as the process.
class TestCa {
public:
    static const TestCa& Instance();

    QString CaFile() const { return m_dir.path() + "/ca.pem"; }
    // A server certificate for 127.0.0.1 and localhost.
    const TestCert& ServerCert() const { return m_server; }
    // A server certificate with the given subjectAltName text, e.g. "DNS:other.test".
    TestCert Issue(const QString& name, const QString& altNames) const;

private:
    TestCa();
    QTemporaryDir m_dir;
    TestCert m_server;
};

// A cpp-httplib server on 127.0.0.1 at a free port. Register routes on Routes(), then
// Start(); the destructor stops it. Slow handlers wait with Pause so that they end as soon
// as the server stops.
class TestServer {
public:
    enum class Scheme { Http, Https };

    explicit TestServer(Scheme scheme = Scheme::Http);
    // HTTPS with a certificate of the test CA.
    explicit TestServer(const TestCert& cert);
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    httplib::Server& Routes() { return *m_server; }
    void Start();
    void Stop();

    int Port() const { return m_port; }
    QString Root() const; // "http://127.0.0.1:<port>" without a trailing "/"
    QString Url(const QString& path) const { return Root() + path; }

    bool Stopping() const { return m_stopping.load(); }
    // Sleeps up to ms; false when the server began stopping meanwhile.
    bool Pause(int ms) const;

private:
    void Bind();

    bool m_tls = false;
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    std::atomic<bool> m_stopping { false };
    int m_port = 0;
};
