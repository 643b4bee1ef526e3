#include "Remover.h"

#include "Clock.h"
#include "FdWalk.h"
#include "Paths.h"
#include "Privileged.h"
#include "RemoverSupport.h"
#include "SafetyPolicy.h"
#include "Shell.h"
#include "TrashLedger.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QtConcurrent>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace RemoverSupport;

namespace Remover {

namespace {

std::atomic<const Clock *> testClock{nullptr};
std::atomic<double> timeoutScale{1.0};

// The outcome of removing one item ourselves.
struct Direct
{
    bool ok = false;
    bool needsRights = false;
    QString error;
    std::optional<QString> trashed;
    std::optional<Trash::Identity> identity;
};

bool isPermissionError(int code) { return code == EACCES || code == EPERM; }

// The user reads German with the path; the system's reason goes to the log.
QString notDeletedText(const QString &path, const QString &systemReason)
{
    qWarning("Remover: %s not deleted: %s", qUtf8Printable(Paths::macPath(path)), qUtf8Printable(systemReason));
    return QCoreApplication::translate("Remover", "„%1“ ließ sich nicht endgültig löschen.").arg(Paths::macPath(path));
}

// Permanent: a link-safe delete of the item and all it holds. Trash: our
// Trash mover, recorded in the ledger.
Direct removeDirectly(const QString &path, RemovalMode mode)
{
    Direct d;
    if (Leftover::needsAdmin(path)) {
        d.needsRights = true;
        return d;
    }
    if (mode == RemovalMode::permanent) {
        const QString parent = parentOf(QDir::cleanPath(path));
        const int fd = ::open(QFile::encodeName(parent).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            const int code = errno;
            d.needsRights = isPermissionError(code);
            d.error = notDeletedText(path, QString::fromLocal8Bit(std::strerror(code)));
            return d;
        }
        FdWalk::Fd parentFd(fd);
        const FdWalk::Error e = FdWalk::removeTree(parentFd.get(), QDir::cleanPath(path).section(QLatin1Char('/'), -1),
                                                  Paths::macPath(path));
        if (e) {
            d.needsRights = isPermissionError(e.code);
            // The walk's own German texts stand as they are; a bare system
            // reason becomes our sentence.
            d.error = e.message.isEmpty() ? notDeletedText(path, e.text()) : e.message;
            return d;
        }
        d.ok = true;
        return d;
    }
    d.identity = Trash::identify(path);
    const Trash::Result r = Trash::moveToTrash(path, d.identity);
    if (!r.ok()) {
        d.error = r.error;
        return d;
    }
    d.ok = true;
    d.trashed = r.location;
    TrashLedger().record({*r.location});
    return d;
}

Leftover folderLeftover(const QString &path, bool requiresAdmin, const std::optional<QString> &trashed)
{
    Leftover l;
    l.url = path;
    l.kind = Leftover::Kind::support;
    l.confidence = Leftover::Confidence::certain;
    l.reason = QCoreApplication::translate("Remover", "Leerer Ordner nach dem Entfernen");
    l.requiresAdmin = requiresAdmin;
    l.trashedURL = trashed;
    return l;
}

class Removal
{
public:
    Removal(const InstalledApp &app, RemovalMode mode) : m_app(app) { m_report.mode = mode; }

    RemovalReport run(const QList<Leftover> &leftovers)
    {
        QList<Leftover> admin;
        for (const Leftover &l : leftovers) {
            if (const auto reason = SafetyPolicy::violation(l, m_app)) {
                m_report.failed << FailedLeftover{l, QCoreApplication::translate("Remover", "Übersprungen: %1").arg(*reason)};
                continue;
            }
            if (l.kind == Leftover::Kind::receipts || l.requiresAdmin
                || l.launchDomain == Leftover::LaunchDomain::system) {
                admin << l;
                continue;
            }
            if (l.launchDomain == Leftover::LaunchDomain::user)
                Shell::run(QStringLiteral("/bin/launchctl"),
                           {QStringLiteral("bootout"), QStringLiteral("gui/") + uidText(), l.url},
                           scaledTimeout(launchctlTimeout));
            const Direct d = removeDirectly(l.url, m_report.mode);
            if (d.ok) {
                keepRemoved(l, d.trashed, d.identity);
            } else if (d.needsRights) {
                admin << l;
            } else {
                m_report.failed << FailedLeftover{l, d.error};
            }
        }
        if (!admin.isEmpty())
            removeWithAdminRights(admin);
        removeEmptyParents(admin.isEmpty());
        writeLog(m_report, m_app);
        return m_report;
    }

private:
    void keepRemoved(Leftover l, const std::optional<QString> &trashed, const std::optional<Trash::Identity> &identity)
    {
        l.trashedURL = trashed;
        if (trashed && identity)
            m_report.trashedIdentities.insert(*trashed, *identity);
        m_report.removed << l;
    }

    // The Trash folder of the item; another volume's folder is made first,
    // once per batch, by the privileged side.
    QString trashFolder(const QString &path, QList<int> *prepareOps)
    {
        const QString folder = Trash::folderFor(path);
        if (folder == Paths::userTrash())
            return folder;
        if (!m_preparedTrash.contains(folder)) {
            const int first = int(m_ops.size());
            m_ops << PrivilegedOp::makeDirectory(parentOf(folder), std::nullopt, 01333)
                  << PrivilegedOp::makeDirectory(folder, quint32(::getuid()), 0700);
            m_preparedTrash.insert(folder, {first, first + 1});
        }
        *prepareOps = m_preparedTrash.value(folder);
        return folder;
    }

    void removeWithAdminRights(const QList<Leftover> &list)
    {
        struct Planned
        {
            QList<int> ops;      // its own operations
            QList<int> prepare;  // the operations that make its Trash folder
            QString target;
            std::optional<Trash::Identity> identity;
        };
        QList<Planned> plans;
        QSet<QString> reserved;
        for (const Leftover &l : list) {
            Planned p;
            if (l.packageID) {
                p.ops << int(m_ops.size());
                m_ops << PrivilegedOp::forgetPackage(*l.packageID);
                plans << p;
                continue;
            }
            if (l.launchDomain) {
                p.ops << int(m_ops.size());
                m_ops << PrivilegedOp::bootout(l.launchDomain == Leftover::LaunchDomain::user ? QStringLiteral("user")
                                                                                               : QStringLiteral("system"),
                                               l.url);
            }
            if (m_report.mode == RemovalMode::trash) {
                const QString folder = trashFolder(l.url, &p.prepare);
                p.target = uniqueTrashPath(QDir::cleanPath(l.url).section(QLatin1Char('/'), -1), folder, reserved);
                p.identity = Trash::identify(l.url);
                p.ops << int(m_ops.size());
                std::optional<PrivilegedOp::Identity> expected;
                if (p.identity)
                    expected = PrivilegedOp::Identity{quint64(p.identity->device), quint64(p.identity->inode)};
                m_ops << PrivilegedOp::move(l.url, p.target, expected);
            } else {
                p.ops << int(m_ops.size());
                m_ops << PrivilegedOp::remove(l.url);
            }
            plans << p;
        }
        QSet<QString> queued;
        for (const Leftover &l : list) {
            if (l.packageID)
                continue;
            const QString parent = parentOf(QDir::cleanPath(l.url));
            for (const QString &candidate : {parent, parentOf(parent)}) {
                if (!SafetyPolicy::violation(candidate, false, false) && !queued.contains(candidate)) {
                    queued.insert(candidate);
                    m_ops << PrivilegedOp::removeIfEmpty(candidate);
                }
            }
        }

        const QString prompt = QCoreApplication::translate("Remover", "Quorvel möchte zu „%1“ gehörende Dateien entfernen, für die Administratorrechte "
                                  "nötig sind.").arg(m_app.name);
        const Privileged::Outcome outcome = Privileged::perform(m_ops, false, prompt);
        if (outcome.failure && outcome.failure->cancelled) {
            m_report.cancelledByUser = true;
            for (const Leftover &l : list)
                m_report.failed << FailedLeftover{l, Privileged::cancelledText()};
            return;
        }
        // The reason of an item is the first failure among its own
        // operations, else among those that made its Trash folder.
        auto firstFailure = [&](const QList<int> &indexes) -> std::optional<QString> {
            for (int i : indexes) {
                if (i < outcome.results.size() && outcome.results.at(i) && !outcome.results.at(i)->isEmpty())
                    return outcome.results.at(i);
            }
            return std::nullopt;
        };
        auto doneAll = [&](const QList<int> &indexes) {
            return std::all_of(indexes.cbegin(), indexes.cend(), [&](int i) {
                return i < outcome.results.size() && !outcome.results.at(i);
            });
        };
        for (qsizetype i = 0; i < list.size(); ++i) {
            const Leftover &l = list.at(i);
            const Planned &p = plans.at(i);
            std::optional<QString> message = outcome.failure ? std::optional<QString>(outcome.failure->message)
                                                             : firstFailure(p.ops);
            if (!message)
                message = firstFailure(p.prepare);
            const QString text = message.value_or(QCoreApplication::translate("Remover", "Konnte nicht entfernt werden"));
            if (l.packageID) {
                const Shell::Result r = Shell::run(QStringLiteral("/usr/sbin/pkgutil"),
                                                   {QStringLiteral("--pkg-info"), *l.packageID},
                                                   scaledTimeout(pkgutilTimeout));
                // Only a run that finished and said "unknown" proves the
                // receipt gone; a missing, hung or crashed pkgutil proves nothing.
                if (r.status > 0 && !r.signalled)
                    m_report.removed << l;
                else
                    m_report.failed << FailedLeftover{l, text};
                continue;
            }
            // Behind a folder the user may not search, the old place cannot
            // be seen: the helper's done and the item at its Trash target
            // tell instead.
            const bool moved = !outcome.failure && !p.target.isEmpty() && !exists(l.url) && doneAll(p.ops)
                               && exists(p.target);
            if (!moved && !isGone(l.url)) {
                m_report.failed << FailedLeftover{l, text};
                continue;
            }
            std::optional<QString> trashed;
            std::optional<Trash::Identity> identity;
            if (!p.target.isEmpty() && exists(p.target)) {
                trashed = p.target;
                TrashLedger().record({p.target});
                if (p.identity && Trash::identify(p.target) == p.identity)
                    identity = p.identity;
            }
            keepRemoved(l, trashed, identity);
        }
    }

    void removeEmptyParents(bool allowAdminPrompt)
    {
        QStringList pending;
        for (const Leftover &l : std::as_const(m_report.removed)) {
            if (!l.packageID) {
                const QString parent = parentOf(QDir::cleanPath(l.url));
                if (!pending.contains(parent))
                    pending << parent;
            }
        }
        QSet<QString> visited;
        QStringList adminFolders;
        while (!pending.isEmpty()) {
            qsizetype longest = 0;
            for (qsizetype i = 1; i < pending.size(); ++i) {
                if (pending.at(i).size() > pending.at(longest).size())
                    longest = i;
            }
            const QString folder = pending.takeAt(longest);
            if (visited.contains(folder))
                continue;
            visited.insert(folder);
            if (!isEmptyFolder(folder) || SafetyPolicy::violation(folder, false, false))
                continue;
            if (Leftover::needsAdmin(folder)) {
                adminFolders << folder;
                continue;
            }
            removeEmptyFolder(folder, &pending);
        }
        if (adminFolders.isEmpty() || !allowAdminPrompt)
            return;
        QList<PrivilegedOp> ops;
        for (const QString &folder : std::as_const(adminFolders))
            ops << PrivilegedOp::removeIfEmpty(folder);
        Privileged::perform(ops, false, QCoreApplication::translate("Remover", "Quorvel möchte leere Ordner entfernen, die nach dem Deinstallieren übrig sind."));
        for (const QString &folder : std::as_const(adminFolders)) {
            if (isGone(folder))
                m_report.removed << folderLeftover(folder, true, std::nullopt);
        }
    }

    // Permanent mode removes the folder only while it is still empty (rmdir),
    // so nothing that appeared since the check is lost with it.
    void removeEmptyFolder(const QString &folder, QStringList *pending)
    {
        const QByteArray dsStore = QFile::encodeName(folder + QStringLiteral("/.DS_Store"));
        struct stat st{};
        if (::lstat(dsStore.constData(), &st) == 0 && S_ISREG(st.st_mode))
            ::unlink(dsStore.constData());
        std::optional<QString> trashed;
        if (m_report.mode == RemovalMode::permanent) {
            if (::rmdir(QFile::encodeName(folder).constData()) != 0)
                return;
        } else {
            const Direct d = removeDirectly(folder, RemovalMode::trash);
            if (!d.ok)
                return;
            trashed = d.trashed;
            if (d.trashed && d.identity)
                m_report.trashedIdentities.insert(*d.trashed, *d.identity);
        }
        m_report.removed << folderLeftover(folder, false, trashed);
        const QString parent = parentOf(folder);
        if (!pending->contains(parent))
            *pending << parent;
    }

    InstalledApp m_app;
    RemovalReport m_report;
    QList<PrivilegedOp> m_ops;
    QHash<QString, QList<int>> m_preparedTrash;
};

} // namespace

RemovalReport remove(const QList<Leftover> &leftovers, const InstalledApp &app, RemovalMode mode)
{
    return Removal(app, mode).run(leftovers);
}

QFuture<RemovalReport> removeAsync(const QList<Leftover> &leftovers, const InstalledApp &app, RemovalMode mode)
{
    return QtConcurrent::run([=] { return remove(leftovers, app, mode); });
}

bool isEmptyFolder(const QString &path)
{
    struct stat st{};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    QDir dir(path);
    if (!dir.isReadable())
        return false;
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    return std::all_of(entries.cbegin(), entries.cend(), [](const QString &n) { return n == QLatin1String(".DS_Store"); });
}

QString uniqueTrashPath(const QString &name, const QString &folder, QSet<QString> &reserved)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot + 1) : QString();
    for (int attempt = 0;; ++attempt) {
        QString candidate = name;
        if (attempt > 0) {
            const QString stamp = QLocale().toString(clock().now().toLocalTime().time(), QStringLiteral("HH:mm:ss"))
                                      .replace(QLatin1Char(':'), QLatin1Char('.'));
            candidate = base + QLatin1Char(' ') + stamp;
            if (attempt >= 2)
                candidate += QLatin1Char(' ') + QString::number(attempt);
            if (!extension.isEmpty())
                candidate += QLatin1Char('.') + extension;
        }
        const QString path = folder + QLatin1Char('/') + candidate;
        if (!reserved.contains(path) && !exists(path)) {
            reserved.insert(path);
            return path;
        }
    }
}

void setClockForTesting(const Clock *c) { testClock.store(c); }

const Clock &clock()
{
    const Clock *c = testClock.load();
    return c ? *c : Clock::system();
}

double scaledTimeout(double seconds) { return seconds * timeoutScale.load(); }

void setTimeoutScaleForTesting(double factor) { timeoutScale.store(factor > 0 ? factor : 1.0); }

} // namespace Remover
