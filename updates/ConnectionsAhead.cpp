#include "ConnectionsAhead.h"

#include <QEventLoop>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace {

using UpdateNetwork::Session;

struct Ahead
{
    QUrl url;
    Session session;
    bool opened = false;
    QPointer<QNetworkReply> opening; // the manager's preconnection while it runs
};
thread_local QList<Ahead> ahead;
// Asked for and never met (a request that did not come): gone in time.
constexpr qsizetype kept = 3;

bool sameConnection(const Ahead &a, const QUrl &url, Session session)
{
    return a.session == session && a.url.scheme() == url.scheme() && a.url.host() == url.host()
        && a.url.port(443) == url.port(443);
}

// What QNetworkAccessManager::connectToHostEncrypted() asks its manager for;
// made here to have a reply to wait on.
QUrl preconnection(const QUrl &url)
{
    QUrl target;
    target.setScheme(QStringLiteral("preconnect-https"));
    target.setHost(url.host());
    target.setPort(url.port(443));
    return target;
}

void openNext()
{
    const auto next = std::find_if(ahead.begin(), ahead.end(), [](const Ahead &a) { return !a.opened; });
    if (next == ahead.end())
        return;
    next->opened = true;
    QNetworkAccessManager *manager = UpdateNetwork::ThreadSessions::manager(next->session);
    if (!manager)
        return;
    // The request's own trust (hostname checked, no error ignored) and its
    // idle limit, so that a server that never finishes the handshake lets go.
    QNetworkRequest request(preconnection(next->url));
    request.setSslConfiguration(UpdateNetwork::tlsConfiguration());
    const auto cfg = UpdateNetwork::config();
    request.setTransferTimeout(next->session == Session::update ? cfg.update.idleMs : cfg.standard.idleMs);
    next->opening = manager->get(request);
    QObject::connect(next->opening, &QNetworkReply::finished, next->opening, &QObject::deleteLater);
}

} // namespace

namespace ConnectionsAhead {

void want(const QUrl &url, Session session)
{
    if (!UpdateNetwork::ThreadSessions::manager(session) || url.scheme() != u"https" || url.host().isEmpty())
        return;
    // The proxy is chosen by scheme: where the preconnection would not take
    // the request's own way, its connection would be of no use.
    if (QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(url)).value(0)
        != QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(preconnection(url))).value(0))
        return;
    // The same request asked for twice (an application's first request may
    // be its page probe) is one connection.
    if (std::any_of(ahead.cbegin(), ahead.cend(), [&](const Ahead &a) { return a.session == session && a.url == url; }))
        return;
    ahead.append(Ahead{url, session, false, {}});
    while (ahead.size() > kept)
        ahead.removeFirst();
}

qint64 meet(const QUrl &url, Session session, int limitMs)
{
    // Connections to one address serve any of its requests: the oldest
    // asked for goes to this one.
    const auto met = std::find_if(ahead.cbegin(), ahead.cend(), [&](const Ahead &a) { return sameConnection(a, url, session); });
    if (met == ahead.cend())
        return 0;
    const QPointer<QNetworkReply> opening = met->opening;
    ahead.erase(met);
    if (!opening || opening->isFinished())
        return 0;
    QElapsedTimer waited;
    waited.start();
    QEventLoop loop;
    QObject::connect(opening, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(opening, &QObject::destroyed, &loop, &QEventLoop::quit);
    QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
    loop.exec();
    return waited.elapsed();
}

void openWhenSent(QNetworkReply *reply)
{
    if (std::any_of(ahead.cbegin(), ahead.cend(), [](const Ahead &a) { return !a.opened; }))
        QObject::connect(reply, &QNetworkReply::requestSent, reply, &openNext);
}

void forget()
{
    for (const Ahead &a : std::exchange(ahead, {}))
        if (a.opening)
            a.opening->abort();
}

} // namespace ConnectionsAhead
