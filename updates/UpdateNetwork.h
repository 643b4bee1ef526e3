#pragma once

#include <QByteArray>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

// The network of update discovery. Two sessions: the update session (its own
// user agent, in-memory cookies only, no cache, 10 s without data and 20 s in
// all) for store lookups and appcasts, and the default session (Qt's defaults,
// no total limit) for the cask index, release feeds and page probes. Nothing
// is written to disk. TLS verification is always on; extra trusted CA
// certificates come from UpdateSettings::extraCertificates().
//
// fetch() blocks the calling thread (it runs its own event loop) and may be
// called from any thread, several at once; callers use worker threads.
namespace UpdateNetwork {

inline constexpr qint64 MiB = 1024 * 1024;

enum class Session { update, standard };

struct Limits
{
    int idleMs = 10'000;  // longest wait for the next data
    int totalMs = 20'000; // whole transfer; 0 = none
    qint64 maxBytes = 64 * MiB;
};

// The limits in force (tests scale them down); large() for the cask index.
struct Config
{
    Limits update{10'000, 20'000, 64 * MiB};
    Limits standard{10'000, 0, 64 * MiB};
    Limits large{30'000, 0, 512 * MiB};
};
Config config();
void setConfig(const Config &config);

inline const QString userAgent = QStringLiteral("Quorvel (Update-Pruefung; macOS)");

struct Request
{
    QUrl url;
    QByteArray method = "GET";
    Session session = Session::update;
    std::optional<QString> userAgent; // replaces the session's for this request
    std::optional<Limits> limits;     // else the session's
    // When set, the body goes here piece by piece as it arrives instead of
    // into Response::body (a large body never sits in memory whole); false
    // ends the transfer as refused. Called on the fetching thread.
    std::function<bool(QByteArrayView)> onData;
};

struct Response
{
    enum class Failure { none, transport, timedOut, tooLarge, badStatus, refused };
    Failure failure = Failure::none;
    int status = 0; // HTTP status; 0 for a file or when no answer came
    QByteArray body;
    QString detail; // the transport's own text, for logs

    bool ok() const { return failure == Failure::none; }
};

// While one lives on a thread, fetch() on that thread keeps one manager per
// session (its worker thread and open connections) for the next request
// instead of setting one up for every call; they go with it. A worker that
// makes many requests holds one for its whole run; a nested one does nothing.
// When the extra certificates change, the kept connections are closed
// before the next request.
class ThreadSessions
{
public:
    ThreadSessions();
    ~ThreadSessions();
    ThreadSessions(const ThreadSessions &) = delete;
    ThreadSessions &operator=(const ThreadSessions &) = delete;
    // This thread's manager for the session; none without a live ThreadSessions.
    static QNetworkAccessManager *manager(Session session);
    // Closes the connections its managers keep and stops those opened ahead.
    void forgetConnections();

private:
    std::unique_ptr<QNetworkAccessManager> m_managers[2];
};

// The trust of both sessions: the system CAs plus the extra CA setting,
// peers always verified. Also used by the update download.
QSslConfiguration tlsConfiguration();

// Asks for the connection of a request this thread will make to `url` on
// the session, after others: it opens once the thread's next request to
// another address is sent, while that answer is awaited, and the request to
// `url` then uses it (waiting if it is still being opened). Verified as any
// connection; nothing is sent on it before the request. HTTPS only, and only
// while a ThreadSessions lives; several are taken in the order asked.
void preconnect(const QUrl &url, Session session);

// One request; a status outside 200–299 is badStatus (body dropped). A file
// URL is read from disk (regular files only, within the size cap).
Response fetch(const Request &request);
// Why a response is no answer, in a few German words for a reason text
// ("Zeitüberschreitung", "HTTP 404"); empty for one that is.
QString failureText(const Response &response);
// The whole resource through the default session with the large limits;
// with `onData`, handed over piece by piece.
Response largeData(const QUrl &url, std::function<bool(QByteArrayView)> onData = {});

} // namespace UpdateNetwork
