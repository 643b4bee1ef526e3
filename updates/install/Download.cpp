/*
 * Downloads one http, https or file address into a given folder, blocking the caller until it is
 * done. download() checks the scheme and opens the folder, then a Transfer runs the request in its
 * own event loop. Arriving data goes from the reply through take() to the file and then to the
 * optional sink, checked on the way against announced length and free space. Whatever goes wrong
 * sets a flag or an error number and aborts the reply; after the loop, failureText() turns that
 * into one message and the partial file is removed.
 */
#include "Download.h"

#include "DownloadTracker.h"
#include "RunCancel.h"
#include "UpdateNetwork.h"
#include "UpdateSafety.h"
#include "Verification.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <atomic>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace UpdateInstaller {

namespace {

// Atomic because transfers may run on several threads while the limit is being set.
std::atomic<int> inactivityMs{defaultInactivityLimitMs};

// Bodies reach the disk in pieces of at least this size; the reply buffers at
// most four of them, so a slow disk holds the transfer back instead of memory.
constexpr qint64 kChunk = UpdateNetwork::MiB;
constexpr qint64 kReadBuffer = 4 * kChunk;

QString unsupportedAddress() { return QCoreApplication::translate("UpdateInstaller", "Download fehlgeschlagen: Diese Art von Adresse wird nicht unterstützt."); }

// A file address has no host, so the whole address is shown; toDisplayString() leaves out a
// password.
QString hostOf(const QUrl &url) { return url.host().isEmpty() ? url.toDisplayString() : url.host(); }

// Every way a transfer can end badly, as the user reads it. Qt's own texts
// are English and name internals; they never reach the user.
QString networkFailure(QNetworkReply::NetworkError code, const QUrl &where)
{
    switch (code) {
    case QNetworkReply::InsecureRedirectError:
        return QCoreApplication::translate("UpdateInstaller", "Download fehlgeschlagen: Der Server leitet auf eine unverschlüsselte Adresse um.");
    case QNetworkReply::TooManyRedirectsError:
        return QCoreApplication::translate("UpdateInstaller", "Download fehlgeschlagen: Der Server leitet zu oft weiter (mehr als %1-mal).").arg(maxRedirects);
    case QNetworkReply::SslHandshakeFailedError:
        return QCoreApplication::translate("UpdateInstaller", "Download fehlgeschlagen: „%1“ hat sich nicht als vertrauenswürdiger Server ausgewiesen.")
            .arg(hostOf(where));
    case QNetworkReply::HostNotFoundError:
        return QCoreApplication::translate("UpdateInstaller", "Download fehlgeschlagen: Der Server „%1“ wurde nicht gefunden.").arg(hostOf(where));
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::UnknownProxyError:
        return QCoreApplication::translate("UpdateInstaller", "Download fehlgeschlagen: Keine Verbindung zum Server „%1“.").arg(hostOf(where));
    case QNetworkReply::ProtocolUnknownError:
        return unsupportedAddress();
    // Codes not listed above, and any a later Qt adds, end in this general text.
    default:
        return QCoreApplication::translate("UpdateInstaller", "Download fehlgeschlagen: Der Server hat keine brauchbare Antwort geschickt.");
    }
}

QString fileFailure(int error)
{
    // EDQUOT is a used-up quota: for the user it means the same as a full volume.
    if (error == ENOSPC || error == EDQUOT)
        return QCoreApplication::translate("UpdateInstaller", "Für den Download ist auf dem Startvolume nicht genug Platz frei.");
    return QCoreApplication::translate("UpdateInstaller", "Der Download ließ sich nicht im Arbeitsordner speichern.");
}

// On false, errno tells the caller the reason, so nothing may run in between that could change it.
bool writeAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        // write() may take less than asked: if 1000 of 4096 bytes go through, the next round
        // offers the remaining 3096.
        data += n;
        size -= n;
    }
    return true;
}

// One transfer on the calling thread; its own manager, so the call can run on
// any worker and several at once.
class Transfer
{
public:
    Transfer(const QUrl &url, const QString &folder, int folderFd, std::optional<qint64> expected,
             const DownloadProgress &progress, const DownloadSink &written)
        : m_url(url), m_folder(folder), m_folderFd(folderFd), m_tracker(expected, progress), m_sink(written)
    {
        // The list starts with the requested address and is therefore never empty, which the calls
        // of constLast() rely on.
        m_hops << url;
        // A length of 0 in a feed says nothing.
        if (expected && *expected > 0)
            m_expected = expected;
    }
    ~Transfer()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    std::optional<DownloadedFile> run(InstallError *error);

private:
    // Judged by the requested address, not by the target of a redirect.
    bool isHttp() const
    {
        const QString scheme = m_url.scheme().toLower();
        return scheme == QLatin1String("http") || scheme == QLatin1String("https");
    }
    int status() const { return m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); }
    // A file address carries no HTTP status and would read as 0, so it is accepted without looking
    // at one.
    bool statusOk() const { return !isHttp() || (status() >= 200 && status() <= 299); }
    // -1 means no length was announced; 0 is a real announcement of an empty body.
    qint64 serverTotal() const
    {
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        return length.isValid() ? length.toLongLong() : -1;
    }
    // The fewest bytes any side announced: the server's length or the feed's.
    std::optional<qint64> limit() const
    {
        // With 900 bytes from the server and 1000 from the feed, the limit is 900. Without either
        // there is no limit, and only the free space bounds the body.
        const qint64 server = serverTotal();
        if (server >= 0 && m_expected)
            return std::min(server, *m_expected);
        if (server >= 0)
            return server;
        return m_expected;
    }
    // The body may not take the volume below the reserve the unpacking keeps.
    bool roomFor(qint64 more) const
    {
        // Free space is measured once at the start and the transfer's own bytes are subtracted:
        // with 500 MB free, 100 written and 50 to come, 350 must still cover the reserve. An
        // unknown value lets everything through.
        return !m_freeAtStart || *m_freeAtStart - m_written - more >= UpdateSafety::reserveBytes;
    }
    void tooLong()
    {
        // The flag is set before the abort, because the aborted reply itself only reports a
        // cancelled operation and may emit finished at once.
        m_tooLong = true;
        m_reply->abort();
    }
    void take(bool all);
    bool openFile();
    void fail(int fileError)
    {
        // The first error is kept, since later ones may just follow from it. 0 stands for no
        // error.
        if (!m_fileError)
            m_fileError = fileError;
        m_reply->abort();
    }
    std::optional<QString> failureText() const;
    void removeFile();

    QUrl m_url;
    QString m_folder;
    // Borrowed from download(), which closes it after the transfer is gone.
    int m_folderFd;
    DownloadTracker m_tracker;
    DownloadSink m_sink;
    // Only caps the body: a shorter one is not refused here. The tracker gets the feed's value
    // unfiltered, even a 0.
    std::optional<qint64> m_expected;
    std::optional<qint64> m_freeAtStart;
    QList<QUrl> m_hops;
    QNetworkReply *m_reply = nullptr;
    QByteArray m_buffer;
    QString m_name;
    int m_fd = -1;
    // Tells a file made by this transfer from one that was already there. If O_EXCL fails because
    // the name is taken, this stays false and removeFile() leaves the other file alone.
    bool m_created = false;
    int m_fileError = 0;
    bool m_timedOut = false;
    bool m_badStatus = false;
    bool m_badName = false;
    bool m_tooLong = false;
    qint64 m_written = 0;
    qint64 m_received = 0; // written or waiting in the reply
};

// Called for every portion of data but opens only once. It waits until the first data or the end
// of the reply because the name depends on the response headers and the final address.
bool Transfer::openFile()
{
    if (m_fd >= 0)
        return true;
    m_name = storedFileName(m_reply->rawHeader("Content-Disposition"), m_reply->url(), m_url);
    // The checking tools echo the name line by line: no line break may come from the server.
    if (hasControlCharacter(m_name)) {
        m_badName = true;
        m_reply->abort();
        return false;
    }
    // Exclusively and never through a link: the name comes from the server.
    m_fd = ::openat(m_folderFd, QFile::encodeName(m_name).constData(),
                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (m_fd < 0) {
        fail(errno);
        return false;
    }
    m_created = true;
    return true;
}

// Moves waiting bytes from the reply to the file. With all false, less than one chunk stays in the
// reply for later; with all true, the remainder is written too.
void Transfer::take(bool all)
{
    // Aborting does not rule out further signals, so a transfer already given up must not write
    // again.
    if (m_fileError || m_badStatus || m_badName || m_tooLong || !m_reply->isOpen())
        return;
    if (!statusOk()) {
        // Nothing of an error page is stored.
        m_badStatus = true;
        m_reply->abort();
        return;
    }
    if (!openFile())
        return;
    const std::optional<qint64> most = limit();
    // An announced length that cannot fit is refused before a byte is written.
    if (m_written == 0 && most && !roomFor(*most)) {
        fail(ENOSPC);
        return;
    }
    // With 0.6 MiB waiting, a call during the transfer writes nothing, and the last call picks it
    // up. With 2.5 MiB waiting, one read takes it all, as m_buffer holds four chunks.
    while (m_reply->bytesAvailable() >= kChunk || (all && m_reply->bytesAvailable() > 0)) {
        const qint64 n = m_reply->read(m_buffer.data(), m_buffer.size());
        if (n <= 0)
            break;
        // Tested before writing, so no byte beyond the limit reaches the file or the sink.
        if (most && m_written + n > *most) {
            tooLong();
            return;
        }
        if (!roomFor(n)) {
            fail(ENOSPC);
            return;
        }
        if (!writeAll(m_fd, m_buffer.constData(), n)) {
            fail(errno);
            return;
        }
        // The sink gets the same bytes in the same order as the file, after each successful write.
        // If the transfer fails later, it has already seen data of a file that is then removed.
        if (m_sink)
            m_sink(m_buffer.constData(), n);
        m_written += n;
    }
}

// An empty result means success. The transfer's own reasons come first, because each of them
// aborted the reply and would otherwise appear as a mere cancellation.
std::optional<QString> Transfer::failureText() const
{
    if (m_fileError)
        return fileFailure(m_fileError);
    if (m_tooLong)
        return QCoreApplication::translate("UpdateInstaller", "Download fehlgeschlagen: Der Server schickt mehr als die angekündigten %1 Bytes.")
            .arg(limit().value_or(m_written));
    if (m_badName)
        return QCoreApplication::translate("UpdateInstaller", "Download fehlgeschlagen: Der Server nennt einen Dateinamen mit Steuerzeichen.");
    if (m_timedOut)
        return QCoreApplication::translate("UpdateInstaller", "Download fehlgeschlagen: Der Server hat zu lange keine Daten geschickt.");
    const QNetworkReply::NetworkError error = m_reply->error();
    // A refused redirect leaves the redirect's own status behind.
    if (error == QNetworkReply::InsecureRedirectError || error == QNetworkReply::TooManyRedirectsError)
        return networkFailure(error, m_hops.constLast());
    // The status is looked at before Qt's error code: a 404 also sets an error there, which
    // networkFailure() would turn into its general text without the number. A code of 0 means no
    // response arrived.
    const int code = status();
    if (isHttp() && code != 0 && (code < 200 || code > 299))
        return QCoreApplication::translate("UpdateInstaller", "Download fehlgeschlagen (HTTP %1).").arg(code);
    const QVariant announced = m_reply->header(QNetworkRequest::ContentLengthHeader);
    // Compares with the server's length only. This works because the identity encoding requested
    // in run() and the lack of automatic unpacking make the written bytes match the ones
    // announced.
    const bool cutShort = announced.isValid() && announced.toLongLong() != m_written;
    if (error == QNetworkReply::NoError && !cutShort)
        return std::nullopt;
    if (!isHttp())
        return QCoreApplication::translate("UpdateInstaller", "Download fehlgeschlagen: Die Datei ließ sich nicht lesen.");
    // After an error the last part is not written, so m_written can lag behind: 3 MiB on disk and
    // 0.5 MiB still in the reply are reported as 3.5 MiB, in bytes.
    const qint64 received = std::max(m_received, m_written);
    // A connection closed before the first byte is not a break in the transfer; it falls through
    // to the message about no connection.
    if (cutShort || (error == QNetworkReply::RemoteHostClosedError && received > 0)) {
        if (announced.isValid())
            return QCoreApplication::translate("UpdateInstaller", "Download fehlgeschlagen: Die Verbindung brach nach %1 von %2 Bytes ab.")
                .arg(received)
                .arg(announced.toLongLong());
        return QCoreApplication::translate("UpdateInstaller", "Download fehlgeschlagen: Die Verbindung brach nach %1 Bytes ab.").arg(received);
    }
    if (error == QNetworkReply::OperationCanceledError)
        return QCoreApplication::translate("UpdateInstaller", "Download abgebrochen.");
    return networkFailure(error, m_hops.constLast());
}

// The name is unlinked relative to the open folder, so it hits the folder the file was created in
// even if the path has since changed.
void Transfer::removeFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (m_created)
        ::unlinkat(m_folderFd, QFile::encodeName(m_name).constData(), 0);
}

// Needs no running event loop in the calling thread, as it brings its own. error may be null; the
// reason for a failure is then lost, but the result is still empty.
std::optional<DownloadedFile> Transfer::run(InstallError *error)
{
    QNetworkAccessManager manager;
    QNetworkRequest request(m_url);
    // Redirects from http to https are followed; one from https to http ends with
    // InsecureRedirectError.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(maxRedirects);
    request.setSslConfiguration(UpdateNetwork::tlsConfiguration());
    // The bytes exactly as the server holds them: the signature covers those.
    request.setRawHeader("Accept-Encoding", "identity");

    m_buffer.resize(kReadBuffer);
    m_freeAtStart = UpdateSafety::freeSpace(m_folder);
    m_reply = manager.get(request);
    // Once this much is waiting unread, Qt stops reading from the connection. It has to hold at
    // least one chunk, or take(false) would never find enough to write.
    m_reply->setReadBufferSize(kReadBuffer);

    QEventLoop loop;
    QTimer idle;
    // Limits the silence, not the whole duration: each sign of life starts the timer again, so a
    // large file may take hours as long as data keeps coming.
    idle.setSingleShot(true);
    idle.setInterval(inactivityLimitMs());
    QObject::connect(&idle, &QTimer::timeout, m_reply, [this] {
        m_timedOut = true;
        m_reply->abort();
    });
    // Quitting the app ends the transfer within a moment, however slowly
    // the server sends.
    QTimer quitting;
    quitting.setInterval(100);
    QObject::connect(&quitting, &QTimer::timeout, m_reply, [this] {
        if (RunCancel::requested())
            m_reply->abort();
    });
    quitting.start();
    const auto alive = [&idle] { idle.start(); };
    QObject::connect(m_reply, &QNetworkReply::redirected, m_reply, [this, alive](const QUrl &target) {
        // A redirect may name a relative target, so it is resolved against the previous address.
        // The full chain goes back to the caller, and its last entry supplies the host for error
        // messages.
        m_hops << m_hops.constLast().resolved(target);
        alive();
    });
    QObject::connect(m_reply, &QNetworkReply::metaDataChanged, m_reply, [this, alive] {
        alive();
        // A server that announces more than the feed is refused at its headers.
        const qint64 server = serverTotal();
        // A missing server length is -1 and so can never exceed the feed's, which is above 0
        // whenever it is set.
        if (statusOk() && m_expected && server > *m_expected)
            tooLong();
    });
    QObject::connect(m_reply, &QNetworkReply::encrypted, m_reply, alive);
    QObject::connect(m_reply, &QNetworkReply::downloadProgress, m_reply, alive);
    QObject::connect(m_reply, &QIODevice::readyRead, m_reply, [this, alive] {
        alive();
        // Qt's own progress signal is rate-limited; every arrival counts here.
        m_received = m_written + m_reply->bytesAvailable();
        // Counts waiting bytes as well, so an overlong body is stopped even before enough has
        // gathered for a write.
        if (const std::optional<qint64> most = limit(); most && m_received > *most && statusOk()) {
            tooLong();
            return;
        }
        if (statusOk())
            m_tracker.observe(m_received, serverTotal());
        take(false);
    });
    QObject::connect(m_reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    idle.start();
    // A reply that has already finished would not emit finished again, and the loop would wait
    // forever. A quit requested before the start is handled here without entering the loop.
    if (!m_reply->isFinished() && !RunCancel::requested())
        loop.exec();
    else if (!m_reply->isFinished())
        m_reply->abort();
    idle.stop();
    quitting.stop();
    // The last portion is usually smaller than a chunk and still lies in the reply. After an error
    // it is not fetched, since the file is deleted anyway.
    if (m_reply->error() == QNetworkReply::NoError)
        take(true);
    if (m_reply->error() == QNetworkReply::NoError && !m_fileError && !m_badStatus && !m_badName && !m_tooLong)
        openFile(); // an empty body is still a file

    // Has to run before the reply is deleted, as it reads status, headers and error from it.
    std::optional<QString> failure = failureText();
    if (!failure) {
        // Data the disk refuses late (a full volume, a quota) shows up here.
        const int closed = ::close(m_fd);
        // Cleared even if close() failed: a second close by removeFile() or the destructor could
        // hit a descriptor that another thread has been given in the meantime.
        m_fd = -1;
        if (closed != 0)
            failure = fileFailure(errno);
    }
    // Deleted by hand while the manager still lives; this also cuts the connections whose lambdas
    // use m_reply.
    delete m_reply;
    m_reply = nullptr;
    if (failure) {
        removeFile();
        if (error)
            *error = {*failure, false};
        return std::nullopt;
    }
    return DownloadedFile{m_folder + QLatin1Char('/') + m_name, m_hops};
}

} // namespace

// Zero or a negative value brings back the default. A running transfer keeps its limit, because
// run() reads it once at the start.
void setInactivityLimitMs(int ms) { inactivityMs = ms > 0 ? ms : defaultInactivityLimitMs; }
int inactivityLimitMs() { return inactivityMs; }

std::optional<DownloadedFile> download(const QUrl &url, const QString &folder, std::optional<qint64> expected,
                                       const DownloadProgress &progress, InstallError *error)
{
    return download(url, folder, expected, progress, error, {});
}

std::optional<DownloadedFile> download(const QUrl &url, const QString &folder, std::optional<qint64> expected,
                                       const DownloadProgress &progress, InstallError *error,
                                       const DownloadSink &written)
{
    // Any other scheme is refused before the folder is opened or a request is made.
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http") && scheme != QLatin1String("file")) {
        if (error)
            *error = {unsupportedAddress(), false};
        return std::nullopt;
    }
    // The file is later created and removed relative to this descriptor. O_DIRECTORY makes the
    // call fail if the path is not a folder.
    const int folderFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) {
        if (error)
            *error = {fileFailure(errno), false};
        return std::nullopt;
    }
    std::optional<DownloadedFile> result;
    {
        // The inner block destroys the transfer, and with it a file descriptor still open, before
        // the folder it borrows is closed.
        Transfer transfer(url, folder, folderFd, expected, progress, written);
        result = transfer.run(error);
    }
    ::close(folderFd);
    return result;
}

// For a folder such as an app bundle, the sizes of the regular files inside are added up. 0 can
// mean empty as well as missing or not fully readable.
qint64 fileSize(const QString &path)
{
    const QFileInfo info(path);
    if (info.isFile() && !info.isSymLink())
        return info.size();
    UpdateSafety::Failure failure;
    if (const std::optional<UpdateSafety::Summary> summary = UpdateSafety::summary(path, &failure))
        return summary->bytes;
    return 0;
}

} // namespace UpdateInstaller
