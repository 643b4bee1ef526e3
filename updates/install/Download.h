#pragma once

#include "InstallStep.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// Fetching an update file into the install run's work folder. download()
// blocks the calling thread (it runs its own event loop) until the transfer
// has ended; call it from the run's worker, never the GUI thread.
namespace UpdateInstaller {

// (received, total) as the bytes arrive; called on the thread running
// download(), at most once per whole percent (or per million bytes when no
// total is known).
using DownloadProgress = std::function<void(qint64 received, std::optional<qint64> total)>;

struct DownloadedFile
{
    QString path;     // folder/<plain name>, made by this download
    QList<QUrl> hops; // the requested address, then every redirect target in order

    // Every address on the way was https: only then may the transport vouch
    // for a file that carries no maker's signature.
    bool isHttpsOnly() const;
    bool operator==(const DownloadedFile &) const = default;
};

inline constexpr int maxRedirects = 10;
inline constexpr int defaultInactivityLimitMs = 60'000;

// Longest wait for the next bytes before the download fails. Tests shorten it;
// 0 or less restores the default.
void setInactivityLimitMs(int ms);
int inactivityLimitMs();

// Downloads `url` (http, https or file) through the default session of update
// discovery and its trust (system CAs plus the extra CA setting), following at
// most maxRedirects redirects that are never less safe than the hop before.
// The body goes straight to a new file in `folder` (created exclusively, never
// through a link). `expected` (the appcast length) feeds the progress when
// the server announces no length. The body stops at the shorter of the two
// announced lengths (a body past it fails) and never takes the volume below
// UpdateSafety::reserveBytes. On failure sets `error` to a German sentence
// and leaves no file behind.
std::optional<DownloadedFile> download(const QUrl &url, const QString &folder, std::optional<qint64> expected,
                                       const DownloadProgress &progress, InstallError *error);
// The bytes of the file as they are written, in order (a hash taken in the
// same pass).
using DownloadSink = std::function<void(const char *data, qint64 size)>;
std::optional<DownloadedFile> download(const QUrl &url, const QString &folder, std::optional<qint64> expected,
                                       const DownloadProgress &progress, InstallError *error,
                                       const DownloadSink &written);

// The name the file is stored under: the server's suggestion
// (Content-Disposition, filename* before filename), else the last path
// component of the final address, else that of the requested one; reduced to
// one plain component, "update" when nothing is left.
QString storedFileName(const QByteArray &contentDisposition, const QUrl &finalUrl, const QUrl &requested);

// Size of a file, or the byte total of a folder (backup store's count);
// 0 when it cannot be measured.
qint64 fileSize(const QString &path);

} // namespace UpdateInstaller
