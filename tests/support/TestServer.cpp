/*
 * Makes short-lived certificates with the openssl command and runs an httplib server on a thread
 * of its own. The constructor already binds the port, so Port() and Root() can be used and routes
 * registered before Start() launches the accept loop. Stop() raises the flag that Pause() polls,
 * ends the loop and joins the thread. The test CA is created on first use, so plain HTTP servers
 * do not need openssl.
 */
#include "support/TestServer.h"

#include <QFile>
#include <QProcess>

#include <chrono>
#include <stdexcept>

namespace {

// Blocks for up to 60 s. A command that cannot be started also fails the wait, and the merged
// channels put openssl's error output into the exception text.
void RunOpenSsl(const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("openssl"), arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        throw std::runtime_error("openssl " + arguments.join(' ').toStdString() + " failed: "
            + process.readAll().toStdString());
    }
}

// With -nodes the key is written unencrypted, so openssl does not stop to ask for a passphrase.
const QStringList kEcKey = { "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes" };

} // namespace

// If the constructor throws, the static stays unconstructed and the next call tries again.
const TestCa& TestCa::Instance()
{
    static const TestCa ca;
    return ca;
}

TestCa::TestCa()
{
    if (!m_dir.isValid())
        throw std::runtime_error("no scratch folder for the test CA");
    const QString dir = m_dir.path() + "/";
    RunOpenSsl(QStringList { "req", "-x509", "-new" } + kEcKey
        + QStringList { "-keyout", dir + "ca.key", "-out", dir + "ca.pem", "-days", "3", "-subj", "/CN=Quorvane Test CA",
            "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign" });
    // Must come after the CA files exist, since Issue signs with them. The IP entry is what
    // clients check when they connect by address.
    m_server = Issue(QStringLiteral("127.0.0.1"), QStringLiteral("IP:127.0.0.1,DNS:localhost"));
}

TestCert TestCa::Issue(const QString& name, const QString& altNames) const
{
    static std::atomic<int> serial { 1000 };
    const QString dir = m_dir.path() + "/";
    // The first certificate gets the files cert1001.key, .csr, .ext and .pem, and serial number
    // 1001.
    const QString base = dir + "cert" + QString::number(++serial);
    QFile extensions(base + ".ext");
    if (!extensions.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the certificate extensions");
    // The extensions go through a file because openssl x509 -req does not take them from the
    // request by default.
    extensions.write(("subjectAltName=" + altNames + "\n"
        "basicConstraints=CA:FALSE\n"
        "keyUsage=critical,digitalSignature\n"
        "extendedKeyUsage=serverAuth\n")
                         .toUtf8());
    // Closing flushes the text before openssl reads the file.
    extensions.close();
    RunOpenSsl(QStringList { "req", "-new" } + kEcKey
        + QStringList { "-keyout", base + ".key", "-out", base + ".csr", "-subj", "/CN=" + name });
    RunOpenSsl({ "x509", "-req", "-in", base + ".csr", "-CA", dir + "ca.pem", "-CAkey", dir + "ca.key", "-set_serial",
        QString::number(serial.load()), "-days", "3", "-out", base + ".pem", "-extfile", base + ".ext" });
    return { base + ".pem", base + ".key" };
}

TestServer::TestServer(Scheme scheme)
{
    if (scheme == Scheme::Https) {
        const TestCert& cert = TestCa::Instance().ServerCert();
        m_tls = true;
        m_server = std::make_unique<httplib::SSLServer>(cert.CertFile.toUtf8().constData(), cert.KeyFile.toUtf8().constData());
    } else {
        m_server = std::make_unique<httplib::Server>();
    }
    Bind();
}

TestServer::TestServer(const TestCert& cert)
    : m_tls(true)
    , m_server(std::make_unique<httplib::SSLServer>(cert.CertFile.toUtf8().constData(), cert.KeyFile.toUtf8().constData()))
{
    Bind();
}

void TestServer::Bind()
{
    // SSLServer does not throw on a certificate or key it cannot load; it reports that here.
    if (!m_server->is_valid())
        throw std::runtime_error("test server cannot be set up");
    // One request per connection: an idle kept-alive connection would hold Stop() for the
    // whole keep-alive timeout (5 s) while its worker waits for a next request.
    m_server->set_keep_alive_max_count(1);
    m_port = m_server->bind_to_any_port("127.0.0.1");
    if (m_port <= 0)
        throw std::runtime_error("test server found no free port");
}

TestServer::~TestServer()
{
    Stop();
}

void TestServer::Start()
{
    // The socket already listens, so requests made before the loop runs wait in its queue.
    if (!m_thread.joinable())
        m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // A stop() that comes before the loop has begun is lost and the loop never ends, so a
    // test that makes no request would hang in the destructor.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!m_server->is_running() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void TestServer::Stop()
{
    // Raised before the join, so that a handler waiting in Pause returns and its worker can
    // finish.
    m_stopping.store(true);
    m_server->stop();
    // Lets Stop() be called again by the destructor, or without a Start().
    if (m_thread.joinable())
        m_thread.join();
}

QString TestServer::Root() const
{
    return QStringLiteral("%1://127.0.0.1:%2").arg(m_tls ? "https" : "http").arg(m_port);
}

// Polls in steps of 5 ms: if Stop() comes 30 ms into Pause(2000), the result is false after about
// 35 ms. With ms at 0 it just reports whether the server is still running on.
bool TestServer::Pause(int ms) const
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        if (m_stopping.load())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return !m_stopping.load();
}
