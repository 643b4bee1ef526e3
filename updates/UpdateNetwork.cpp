#include "UpdateNetwork.h"

#include "ConnectionsAhead.h"
#include "PropertyList.h"
#include "UpdateSettings.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QTimer>

namespace {

QMutex configLock;
UpdateNetwork::Config currentConfig;

UpdateNetwork::Response readFile(const QUrl &url, qint64 maxBytes)
{
    UpdateNetwork::Response response;
    const QString path = url.toLocalFile();
    const QFileInfo info(path);
    if (!info.isFile()) {
        response.failure = UpdateNetwork::Response::Failure::transport;
        response.detail = QStringLiteral("no regular file");
    } else if (info.size() > maxBytes) {
        response.failure = UpdateNetwork::Response::Failure::tooLarge;
    } else {
        response.body = PropertyList::readRegularFile(path, maxBytes);
    }
    return response;
}

bool throughProxy(const QUrl &url)
{
    return QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(url)).value(0).type() != QNetworkProxy::NoProxy;
}

thread_local UpdateNetwork::ThreadSessions *threadSessions = nullptr;
// The extra certificates the connections kept by this thread's managers
// were verified under.
thread_local std::optional<QByteArray> keptTrust;

struct Trust
{
    QByteArray pem; // the extra certificates
    QSslConfiguration tls;
};

// Below malloc's mmap threshold: pieces are not mapped and unmapped one by one.
constexpr qint64 streamedPiece = 64 * 1024;
// What a reply may hold that this thread has not taken yet.
constexpr qint64 readAhead = 256 * 1024;
constexpr qint64 bodyRoomAfter = 1024 * 1024;

} // namespace

namespace UpdateNetwork {

// One configuration for as long as the extra certificates stay the same: the
// TLS context built from it (with every trusted root loaded) is then shared by
// all connections instead of being built again for each request.
static Trust currentTrust()
{
    static QMutex lock;
    static std::optional<Trust> cached;
    const QByteArray pem = UpdateSettings::extraCertificates();
    QMutexLocker locker(&lock);
    if (!cached || cached->pem != pem) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        if (!pem.isEmpty())
            tls.addCaCertificates(QSslCertificate::fromData(pem, QSsl::Pem));
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        cached = Trust{pem, tls};
    }
    return *cached;
}

QSslConfiguration tlsConfiguration()
{
    return currentTrust().tls;
}

ThreadSessions::ThreadSessions()
{
    if (!threadSessions)
        threadSessions = this;
}

ThreadSessions::~ThreadSessions()
{
    if (threadSessions == this) {
        ConnectionsAhead::forget();
        threadSessions = nullptr;
        keptTrust.reset();
    }
}

void ThreadSessions::forgetConnections()
{
    ConnectionsAhead::forget();
    for (const auto &manager : m_managers)
        if (manager)
            manager->clearConnectionCache();
}

QNetworkAccessManager *ThreadSessions::manager(Session session)
{
    if (!threadSessions)
        return nullptr;
    auto &slot = threadSessions->m_managers[session == Session::update ? 0 : 1];
    if (!slot)
        slot = std::make_unique<QNetworkAccessManager>();
    return slot.get();
}

void preconnect(const QUrl &url, Session session)
{
    ConnectionsAhead::want(url, session);
}

Config config()
{
    QMutexLocker lock(&configLock);
    return currentConfig;
}

void setConfig(const Config &config)
{
    QMutexLocker lock(&configLock);
    currentConfig = config;
}

Response fetch(const Request &request)
{
    const Config cfg = config();
    const Limits limits = request.limits.value_or(request.session == Session::update ? cfg.update : cfg.standard);
    if (request.url.isLocalFile()) {
        Response response = readFile(request.url, limits.maxBytes);
        if (response.ok() && request.onData) {
            if (!request.onData(response.body))
                response.failure = Response::Failure::refused;
            response.body.clear();
        }
        return response;
    }

    // The thread's managers while a ThreadSessions lives, else one for this
    // call: cookies live in its in-memory jar, no cache is set, nothing
    // reaches the disk.
    std::unique_ptr<QNetworkAccessManager> own;
    QNetworkAccessManager *kept = ThreadSessions::manager(request.session);
    if (!kept)
        own = std::make_unique<QNetworkAccessManager>();
    QNetworkAccessManager &manager = kept ? *kept : *own;
    const Trust trust = currentTrust();
    if (kept) {
        // A connection kept open (or opened ahead) under other trusted
        // certificates is not used again: the request verifies anew.
        if (keptTrust && *keptTrust != trust.pem)
            threadSessions->forgetConnections();
        keptTrust = trust.pem;
    }
    const int waitLimitMs = limits.totalMs > 0 ? std::min(limits.idleMs, limits.totalMs) : limits.idleMs;
    const qint64 waited = ConnectionsAhead::meet(request.url, request.session, waitLimitMs);
    QNetworkRequest req(request.url);
    req.setTransferTimeout(limits.idleMs);
    req.setSslConfiguration(trust.tls);
    if (request.userAgent)
        req.setHeader(QNetworkRequest::UserAgentHeader, *request.userAgent);
    else if (request.session == Session::update)
        req.setHeader(QNetworkRequest::UserAgentHeader, userAgent);

    // HEAD and GET by their own calls: Qt knows only then that a HEAD answer
    // has no body, whatever length it announces.
    const bool head = request.method == "HEAD";
    QNetworkReply *reply = head                      ? manager.head(req)
        : request.method == "GET" ? manager.get(req)
                                  : manager.sendCustomRequest(req, request.method);
    ConnectionsAhead::openWhenSent(reply);
    // Qt's network thread reads ahead of this one only this far: a body that
    // comes faster than it is taken waits in the socket (and the sender),
    // not in memory, and the cap is checked as the bytes come. Not through
    // a proxy: in its tunnel Qt 6.4 can lose the last bytes it held back
    // when the tunnel closes, and the transfer stalls.
    if (!throughProxy(request.url))
        reply->setReadBufferSize(readAhead);
    Response response;
    QEventLoop loop;
    QTimer total;
    total.setSingleShot(true);
    QObject::connect(&total, &QTimer::timeout, reply, [&] {
        response.failure = Response::Failure::timedOut;
        reply->abort();
    });
    // The wait for a connection opened ahead counts toward the whole.
    if (limits.totalMs > 0)
        total.start(int(std::max<qint64>(limits.totalMs - waited, 0)));
    QByteArray body;
    qint64 received = 0;
    const auto take = [&] {
        // Read as it comes so that an oversized body fails instead of filling memory.
        if (!reply->isOpen() || response.failure != Response::Failure::none)
            return;
        // The body of an answer outside 200–299 (a redirect's never comes
        // here) is not wanted: it is passed over, not handed on, up to the cap.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status != 0 && (status < 200 || status > 299)) {
            received += reply->skip(reply->bytesAvailable());
            if (received > limits.maxBytes) {
                response.failure = Response::Failure::badStatus;
                reply->abort();
            }
            return;
        }
        while (reply->bytesAvailable() > 0) {
            const qint64 available = reply->bytesAvailable();
            if (received + available > limits.maxBytes) {
                response.failure = Response::Failure::tooLarge;
                reply->abort();
                return;
            }
            if (request.onData) {
                const QByteArray piece = reply->read(streamedPiece);
                received += piece.size();
                if (!request.onData(piece)) {
                    response.failure = Response::Failure::refused;
                    reply->abort();
                    return;
                }
            } else {
                // Past its first MiB a body gets room up to the cap at once:
                // memory is touched only as it fills, and growing never
                // copies the body (a copy holds the old and the new at once).
                if (received + available > bodyRoomAfter && body.capacity() < limits.maxBytes)
                    body.reserve(limits.maxBytes);
                body += reply->read(available);
                received = body.size();
            }
        }
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (!head && announced > limits.maxBytes && response.failure == Response::Failure::none) {
            response.failure = Response::Failure::tooLarge;
            reply->abort();
        }
    });
    QObject::connect(reply, &QIODevice::readyRead, reply, take);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    total.stop();
    if (response.failure == Response::Failure::none)
        take();

    response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool statusOk = response.status >= 200 && response.status <= 299;
    if (response.failure == Response::Failure::none && reply->error() != QNetworkReply::NoError) {
        // Every error counts, also one past the status line (a body that
        // does not decode, a broken chunk). Qt reports an answer outside
        // 200–299 as an error of its own: that one is the status's.
        // OperationCanceled here is the idle limit of setTransferTimeout.
        if (reply->error() == QNetworkReply::OperationCanceledError || reply->error() == QNetworkReply::TimeoutError)
            response.failure = Response::Failure::timedOut;
        else if (response.status != 0 && !statusOk)
            response.failure = Response::Failure::badStatus;
        else
            response.failure = Response::Failure::transport;
    }
    if (response.failure == Response::Failure::none && !statusOk)
        response.failure = Response::Failure::badStatus;
    if (response.failure == Response::Failure::none)
        response.body = std::move(body);
    response.detail = reply->errorString();
    delete reply;
    return response;
}

QString failureText(const Response &response)
{
    switch (response.failure) {
    case Response::Failure::none: return {};
    case Response::Failure::timedOut: return QCoreApplication::translate("UpdateNetwork", "Zeitüberschreitung");
    case Response::Failure::tooLarge: return QCoreApplication::translate("UpdateNetwork", "Antwort zu groß");
    case Response::Failure::badStatus: return QCoreApplication::translate("UpdateNetwork", "HTTP %1").arg(response.status);
    case Response::Failure::refused: return QCoreApplication::translate("UpdateNetwork", "Antwort abgelehnt");
    case Response::Failure::transport:
        // An answer came, but its body did not arrive whole or readable.
        if (response.status >= 200 && response.status <= 299)
            return QCoreApplication::translate("UpdateNetwork", "Antwort nicht lesbar");
        return QCoreApplication::translate("UpdateNetwork", "keine Verbindung");
    }
    return {};
}

Response largeData(const QUrl &url, std::function<bool(QByteArrayView)> onData)
{
    Request request;
    request.url = url;
    request.session = Session::standard;
    request.limits = config().large;
    request.onData = std::move(onData);
    return fetch(request);
}

} // namespace UpdateNetwork
