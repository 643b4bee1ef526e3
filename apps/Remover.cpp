#include "Remover.h"

#include "Clock.h"
#include "FileStep.h"
#include "Paths.h"
#include "Privileged.h"
#include "RemovalRun.h"
#include "RemoverSupport.h"
#include "SafetyPolicy.h"
#include "WaitingWork.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>

#include <algorithm>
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

} // namespace

RemovalReport Removal::run(const QList<Leftover> &leftovers)
{
    m_at = clock().now();
    m_chosen = leftovers;
    m_outcomes.resize(leftovers.size());
    for (const Leftover &l : leftovers) {
        std::optional<ItemIdentity> seen = l.seen;
        // A record from before the finder kept what it saw: taken now, so a
        // swap from here on is still caught.
        if (!seen && !l.packageID) {
            seen = ItemIdentity::at(l.url);
            qInfo("Remover: %s carries no identity from the search; taken at the start", qUtf8Printable(Paths::macPath(l.url)));
        }
        m_seen << seen;
    }
    QString why;
    m_journal = RemovalJournal::begin(m_app, m_report.mode, leftovers, m_at, &why);
    if (!m_journal) {
        // Nothing happens that the next start could not tell.
        for (const Leftover &l : leftovers)
            m_report.failed << FailedLeftover{l, why};
        writeLog(m_report, m_app, m_at, false);
        return m_report;
    }
    QList<int> admin;
    std::optional<int> bundle;
    for (int i = 0; i < leftovers.size(); ++i) {
        const Leftover &l = leftovers.at(i);
        if (const auto reason = SafetyPolicy::violation(l, m_app)) {
            fail(i, QCoreApplication::translate("Remover", "Übersprungen: %1").arg(*reason));
            continue;
        }
        // The bundle goes last: while anything of the app is left, the
        // list still shows it and a cut-off removal can be started again.
        if (l.kind == Leftover::Kind::appBundle) {
            bundle = i;
            continue;
        }
        if (needsBatch(l)) {
            admin << i;
            continue;
        }
        stopUserJob(l);
        removeChosen(i, &admin);
    }
    if (bundle && (needsBatch(leftovers.at(*bundle)) || Leftover::needsAdmin(leftovers.at(*bundle).url))) {
        admin << *bundle;
        bundle.reset();
    }
    if (!admin.isEmpty())
        removeWithAdminRights(admin);
    if (bundle) {
        QList<int> late;
        removeChosen(*bundle, &late);
        if (!late.isEmpty() && admin.isEmpty()) {
            removeWithAdminRights(late);
            admin = late;
        } else if (!late.isEmpty()) {
            fail(*bundle, QCoreApplication::translate("Remover", "Konnte nicht entfernt werden"));
        }
    }
    removeEmptyParents(admin.isEmpty());
    assemble();
    m_journal->result(m_report);
    writeLog(m_report, m_app, m_at, false);
    m_journal->logged();
    return m_report;
}

std::optional<QString> Removal::changedSinceChosen(int i, const struct stat *now) const
{
    const Leftover &l = m_chosen.at(i);
    const std::optional<ItemIdentity> &seen = m_seen.at(i);
    if (l.packageID || !seen)
        return std::nullopt;
    const std::optional<ItemIdentity> current = now ? std::optional(ItemIdentity::of(*now)) : ItemIdentity::at(l.url);
    if (!current)
        return std::nullopt;
    const QString below = QDir::cleanPath(l.url) + QLatin1Char('/');
    const bool ownChange = std::any_of(m_gone.cbegin(), m_gone.cend(), [&](const QString &gone) {
        return QDir::cleanPath(gone).startsWith(below);
    });
    // Our own removals below it change its status time, not what it is; its
    // size is no fact of the question (a folder's says nothing).
    if (seen->matches(*current, ownChange ? ItemIdentity::sameItem : ItemIdentity::sameItem | ItemIdentity::changeTime))
        return std::nullopt;
    return QCoreApplication::translate("Remover", "„%1“ wurde seit der Auswahl ersetzt oder verändert – nicht entfernt.")
        .arg(Paths::macPath(l.url));
}

std::optional<Trash::Identity> Removal::chosenIdentity(int i) const
{
    const std::optional<ItemIdentity> &seen = m_seen.at(i);
    if (!seen)
        return std::nullopt;
    return Trash::Identity{dev_t(seen->device), ino_t(seen->inode)};
}

void Removal::removeChosen(int i, QList<int> *admin)
{
    const Leftover &l = m_chosen.at(i);
    const Direct d = removeDirectly(Subject{i, {}}, l.url);
    if (d.ok) {
        done(i, d.trashed, d.identity);
    } else if (d.needsRights) {
        *admin << i;
    } else {
        fail(i, d.error);
        if (d.vanished)
            m_report.vanished << l.url;
    }
}

// The report in its order: what went directly, in the order given, then
// what went through the batch, then the emptied folders.
void Removal::assemble()
{
    QList<Leftover> folders = m_report.removed;
    m_report.removed.clear();
    for (const bool batch : {false, true}) {
        for (int i = 0; i < m_chosen.size(); ++i) {
            const Outcome &o = m_outcomes.at(i);
            if (o.viaBatch != batch)
                continue;
            if (o.state == Outcome::State::removed) {
                Leftover l = m_chosen.at(i);
                l.trashedURL = o.trashed;
                m_report.removed << l;
            } else if (o.state == Outcome::State::failed) {
                m_report.failed << FailedLeftover{m_chosen.at(i), o.message};
            }
        }
    }
    m_report.removed << folders;
}

void Removal::removeEmptyParents(bool allowAdminPrompt)
{
    QStringList pending;
    for (int i = 0; i < m_chosen.size(); ++i) {
        const Leftover &l = m_chosen.at(i);
        if (m_outcomes.at(i).state == Outcome::State::removed && !l.packageID) {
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
        // Shared and protected folders stop the walk, emptied or not.
        if (!isEmptyFolder(folder) || SafetyPolicy::isSharedFolder(folder))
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
    for (const QString &folder : std::as_const(adminFolders)) {
        if (!m_journal->folder(folder, true))
            return;
        ops << PrivilegedOp::removeIfEmpty(folder);
    }
    FileStep::before("privileged");
    Privileged::perform(ops, false, QCoreApplication::translate("Remover", "Quorvel möchte leere Ordner entfernen, die nach dem Deinstallieren übrig sind."));
    for (const QString &folder : std::as_const(adminFolders)) {
        if (isGone(folder)) {
            m_report.removed << emptiedFolder(folder, true, std::nullopt);
            m_report.emptiedFolders << folder;
        }
    }
}

void Removal::removeEmptyFolder(const QString &folder, QStringList *pending)
{
    const QByteArray dsStore = QFile::encodeName(folder + QStringLiteral("/.DS_Store"));
    struct stat st{};
    const bool hasDsStore = ::lstat(dsStore.constData(), &st) == 0 && S_ISREG(st.st_mode);
    if ((hasDsStore || m_report.mode == RemovalMode::permanent) && !m_journal->folder(folder, false))
        return;
    if (hasDsStore) {
        FileStep::before("delete", folder + QStringLiteral("/.DS_Store"));
        ::unlink(dsStore.constData());
    }
    std::optional<QString> trashed;
    if (m_report.mode == RemovalMode::permanent) {
        FileStep::before("delete", folder);
        if (::rmdir(QFile::encodeName(folder).constData()) != 0)
            return;
    } else {
        const Direct d = removeDirectly(Subject{-1, folder}, folder);
        if (!d.ok)
            return;
        trashed = d.trashed;
        if (d.trashed && d.identity)
            m_report.trashedIdentities.insert(*d.trashed, *d.identity);
    }
    m_report.removed << emptiedFolder(folder, false, trashed);
    m_report.emptiedFolders << folder;
    const QString parent = parentOf(folder);
    if (!pending->contains(parent))
        *pending << parent;
}

RemovalReport remove(const QList<Leftover> &leftovers, const InstalledApp &app, RemovalMode mode)
{
    return Removal(app, mode).run(leftovers);
}

QFuture<RemovalReport> removeAsync(const QList<Leftover> &leftovers, const InstalledApp &app, RemovalMode mode)
{
    return WaitingWork::run([=] { return remove(leftovers, app, mode); });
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
