#include "UpdateNetwork.h"
#include "ProcStatus.h"
#include "fixtures/MacTree.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QtConcurrent>

#include <arpa/inet.h>
#include <atomic>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

// A feed that never ends, from a server as fast as loopback allows, must end
// at the size cap with the process holding about the cap and no more: what
// Qt's network thread reads ahead of the fetching thread counts too. The
// fetch runs in a child so that its peak memory is its own.

namespace {

using Failure = UpdateNetwork::Response::Failure;

// Child: fetches `count` copies of `url` at once on the update session, as
// the check's workers do, or (`streamed`) one download handed over piece by
// piece, as the cask index's; prints what came of them and the peak memory.
int fetchChild(const QString &url, int count, bool streamed, qint64 cap)
{
    MacTree tree;
    tree.activate();
    UpdateNetwork::Config config;
    config.update.maxBytes = cap;
    config.large.maxBytes = cap;
    UpdateNetwork::setConfig(config);
    // The allocator's arenas and Qt's threads before the first byte: the
    // figure below is what the transfers themselves cost.
    (void)UpdateNetwork::tlsConfiguration();
    const qint64 base = statusKb("VmRSS:");
    QList<QFuture<UpdateNetwork::Response>> running;
    for (int i = 0; i < count; ++i)
        running << QtConcurrent::run([url, streamed] {
            if (streamed)
                return UpdateNetwork::largeData(QUrl(url), [](QByteArrayView piece) { return !piece.isEmpty(); });
            UpdateNetwork::Request request;
            request.url = QUrl(url);
            return UpdateNetwork::fetch(request);
        });
    QStringList failures;
    for (auto &f : running)
        failures << QString::number(int(f.result().failure));
    std::printf("failures=%s grew_kb=%lld\n", qPrintable(failures.join(u',')), statusKb("VmHWM:") - base);
    return 0;
}

// Answers every connection with an endless body, written as fast as the
// client's socket takes it, until the client goes.
class EndlessServer
{
public:
    EndlessServer()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&addr), len) != 0
            || ::listen(m_listener, 16) != 0 || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&addr), &len) != 0)
            return;
        m_port = ntohs(addr.sin_port);
        m_acceptor = std::thread([this] { accept(); });
    }
    ~EndlessServer()
    {
        m_stop = true;
        ::shutdown(m_listener, SHUT_RDWR);
        if (m_acceptor.joinable())
            m_acceptor.join();
        for (std::thread &t : m_connections)
            t.join();
        ::close(m_listener);
    }
    quint16 port() const { return m_port; }

private:
    void accept()
    {
        for (;;) {
            const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0 || m_stop) {
                if (fd >= 0)
                    ::close(fd);
                return;
            }
            m_connections.emplace_back([this, fd] { serve(fd); });
        }
    }

    void serve(int fd)
    {
        QByteArray request;
        char buffer[4096];
        while (!request.contains("\r\n\r\n")) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                ::close(fd);
                return;
            }
            request.append(buffer, n);
        }
        const bool chunked = request.startsWith("GET /chunked");
        QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/rss+xml\r\n";
        head += chunked ? "Transfer-Encoding: chunked\r\n\r\n" : "Connection: close\r\n\r\n";
        const QByteArray data(64 * 1024, 'x');
        const QByteArray piece = chunked ? QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n" : data;
        bool open = ::send(fd, head.constData(), size_t(head.size()), MSG_NOSIGNAL) == head.size();
        while (open && !m_stop)
            open = ::send(fd, piece.constData(), size_t(piece.size()), MSG_NOSIGNAL) == piece.size();
        ::close(fd);
    }

    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop = false;
    std::thread m_acceptor;
    std::vector<std::thread> m_connections;
};

} // namespace

class TestNetworkMemory : public QObject
{
    Q_OBJECT

private slots:
    void endlessBodyStopsAtTheCap_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("streamed");
        QTest::addColumn<qint64>("cap");
        const qint64 cap = UpdateNetwork::Config{}.update.maxBytes;
        QTest::newRow("chunked") << "/chunked" << 1 << false << cap;
        QTest::newRow("until closed") << "/closed" << 1 << false << cap;
        QTest::newRow("chunked, six at once") << "/chunked" << 6 << false << 16 * UpdateNetwork::MiB;
        QTest::newRow("handed over in pieces") << "/chunked" << 1 << true << 256 * UpdateNetwork::MiB;
    }
    void endlessBodyStopsAtTheCap()
    {
        QFETCH(QString, path);
        QFETCH(int, count);
        QFETCH(bool, streamed);
        QFETCH(qint64, cap);
        EndlessServer server;
        QVERIFY(server.port() != 0);
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--fetch"), QStringLiteral("http://127.0.0.1:%1%2").arg(server.port()).arg(path),
                     QString::number(count), streamed ? QStringLiteral("streamed") : QStringLiteral("whole"),
                     QString::number(cap)});
        QVERIFY(child.waitForFinished(240'000));
        QCOMPARE(child.exitCode(), 0);
        const QString out = QString::fromUtf8(child.readAllStandardOutput());
        const auto m = QRegularExpression(QStringLiteral("failures=([0-9,]+) grew_kb=(-?[0-9]+)")).match(out);
        QVERIFY2(m.hasMatch(), qPrintable(out));
        const qint64 grew = m.captured(2).toLongLong() * 1024;
        qInfo("peak grew by %lld MB for %d transfer(s) capped at %lld MB", grew / 1'000'000, count, cap / 1'000'000);
        QStringList tooLarge;
        for (int i = 0; i < count; ++i)
            tooLarge << QString::number(int(Failure::tooLarge));
        QCOMPARE(m.captured(1), tooLarge.join(u','));
        // Each transfer holds its body up to the cap (a streamed one holds
        // none); what is read ahead of it stays small beside that.
        QVERIFY2(grew < (streamed ? 0 : count * cap) + 16 * UpdateNetwork::MiB, qPrintable(out));
    }
};

int main(int argc, char **argv)
{
    if (argc == 6 && std::strcmp(argv[1], "--fetch") == 0) {
        QCoreApplication app(argc, argv);
        return fetchChild(QString::fromUtf8(argv[2]), std::atoi(argv[3]), std::strcmp(argv[4], "streamed") == 0,
                          std::atoll(argv[5]));
    }
    QCoreApplication app(argc, argv);
    TestNetworkMemory test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_networkmemory.moc"
