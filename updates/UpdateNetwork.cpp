#include "UpdateNetwork.h"

#include "PropertyList.h"
#include "UpdateSettings.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QMutex>
#include <QNetworkAccessManager>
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

} // namespace

namespace UpdateNetwork {

QSslConfiguration tlsConfiguration()
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    const QByteArray pem = UpdateSettings::extraCertificates();
    if (!pem.isEmpty())
        tls.addCaCertificates(QSslCertificate::fromData(pem, QSsl::Pem));
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    return tls;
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
    if (request.url.isLocalFile())
        return readFile(request.url, limits.maxBytes);

    // One manager per call on the calling thread: cookies live in its
    // in-memory jar, no cache is set, nothing reaches the disk.
    QNetworkAccessManager manager;
    QNetworkRequest req(request.url);
    req.setTransferTimeout(limits.idleMs);
    req.setSslConfiguration(tlsConfiguration());
    if (request.userAgent)
        req.setHeader(QNetworkRequest::UserAgentHeader, *request.userAgent);
    else if (request.session == Session::update)
        req.setHeader(QNetworkRequest::UserAgentHeader, userAgent);

    QNetworkReply *reply = manager.sendCustomRequest(req, request.method);
    Response response;
    QEventLoop loop;
    QTimer total;
    total.setSingleShot(true);
    QObject::connect(&total, &QTimer::timeout, reply, [&] {
        response.failure = Response::Failure::timedOut;
        reply->abort();
    });
    if (limits.totalMs > 0)
        total.start(limits.totalMs);
    QByteArray body;
    const auto take = [&] {
        // Read as it comes so that an oversized body fails instead of filling memory.
        if (!reply->isOpen())
            return;
        body += reply->readAll();
        if (body.size() > limits.maxBytes && response.failure == Response::Failure::none) {
            response.failure = Response::Failure::tooLarge;
            reply->abort();
        }
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (announced > limits.maxBytes && response.failure == Response::Failure::none) {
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
    if (response.failure == Response::Failure::none && reply->error() != QNetworkReply::NoError
        && (response.status == 0 || reply->error() < QNetworkReply::ContentAccessDenied)) {
        // OperationCanceled here is the idle limit of setTransferTimeout.
        response.failure = reply->error() == QNetworkReply::OperationCanceledError
                || reply->error() == QNetworkReply::TimeoutError
            ? Response::Failure::timedOut
            : Response::Failure::transport;
    }
    if (response.failure == Response::Failure::none && (response.status < 200 || response.status > 299))
        response.failure = Response::Failure::badStatus;
    if (response.failure == Response::Failure::none)
        response.body = std::move(body);
    response.detail = reply->errorString();
    delete reply;
    return response;
}

Response largeData(const QUrl &url)
{
    Request request;
    request.url = url;
    request.session = Session::standard;
    request.limits = config().large;
    return fetch(request);
}

} // namespace UpdateNetwork
