#include "CleanupRunner.h"

#include "Format.h"
#include "RunnerSteps.h"

#include "AppendLog.h"
#include "DisplayText.h"
#include "FileStep.h"

#include "CleanupCategory.h"
#include "CleanupPrefs.h"
#include "CleanupTimeouts.h"
#include "Paths.h"
#include "Shell.h"
#include "TrashLedger.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>

namespace CleanupRunner {

namespace {

// Tags are padded to ten characters and followed by one space. Names from
// disk are written as the screens show them: a line feed in a file name
// must not start a line of its own.
QString line(const char *tag, const QString &text)
{
    return QString::fromUtf8(tag).leftJustified(10, QLatin1Char(' ')) + QLatin1Char(' ') + DisplayText::oneLine(text);
}

QString startLine()
{
    const QLocale locale;
    const QDateTime now = QDateTime::currentDateTime();
    return QStringLiteral("=== Bereinigen ") + locale.toString(now.date(), Format::numericDatePattern(locale))
        + QStringLiteral(", ")
        + locale.toString(now.time(), Steps::timeFormatWithSeconds()) + QStringLiteral(" ===");
}

// An entry of our own Trash moves, deleted again at the end of the run.
struct OwnMove
{
    QList<Steps::TargetResult> moved;
    qint64 bytes = 0;
    bool counted = false; // the finding counts in `trashed`
    std::optional<struct timespec> since; // the finding's scan
    QString title;
    QString id;
};

struct Run
{
    Report report;
    // Every line goes to the log as it happens (a deletion's before it starts,
    // a move's right after it): a run cut off at any point has logged what it
    // touched.
    AppendLog log{logFile()};
    QList<OwnMove> ownMoves;
    // Ledger entries of emptied trash, forgotten in one write at the end.
    QStringList forgotten;
    bool recentItemsRemoved = false;
    QString recentItemsPrefix;

    void write(const QStringList &lines)
    {
        FileStep::before("log", log.path());
        log.append(lines);
    }
    void write(const QString &text) { write(QStringList{text}); }

    // `detail` (the system's reason) goes to the log only.
    // `listed`: the finding goes into the report's skipped list (it is
    // logged either way).
    void skip(const CleanupItem &item, const QString &reason, const char *tag, const QString &detail = {},
              bool listed = true)
    {
        if (listed) {
            report.skipped << Skipped{item.title, reason};
            report.skippedIds << item.id();
        }
        write(QString::fromUtf8(tag) + QLatin1Char(' ')
              + DisplayText::oneLine(item.title + QStringLiteral(": ") + reason
                                     + (detail.isEmpty() ? QString() : QStringLiteral(" (") + detail + QLatin1Char(')'))));
    }

    void removeSimulator(const CleanupItem &item)
    {
        const bool device = item.action.kind == CleanupItem::Action::Kind::simulator;
        const QString id = item.action.identifier;
        // An identifier from the tool's own list; one that could be read as an
        // option is not passed on.
        bool ok = !id.isEmpty() && !id.startsWith(QLatin1Char('-'));
        if (ok) {
            const QStringList args = device
                ? QStringList{QStringLiteral("simctl"), QStringLiteral("delete"), id}
                : QStringList{QStringLiteral("simctl"), QStringLiteral("runtime"), QStringLiteral("delete"), id};
            const double timeout = device ? CleanupTimeouts::simulatorDelete : CleanupTimeouts::runtimeDelete;
            ok = Shell::run(QStringLiteral("/usr/bin/xcrun"), args, CleanupTimeouts::scaled(timeout)).status == 0;
        }
        if (!ok) {
            skip(item,
                 device ? QCoreApplication::translate("CleanupRunner", "Simulator ließ sich nicht entfernen.")
                        : QCoreApplication::translate("CleanupRunner", "Die Simulator-Laufzeit ließ sich nicht entfernen."),
                 "FEHLER");
            return;
        }
        report.freed += item.size;
        report.freedNow += item.size;
        ++report.permanent;
        write(line(device ? "SIMULATOR" : "LAUFZEIT", item.title + QStringLiteral(" (") + id + QLatin1Char(')')));
    }

    void removeFiles(const CleanupItem &item, const Steps::Checked &checked, bool emptiesOwnTrash)
    {
        const bool forGood = Steps::deletesForGood(item.category);
        const bool isTrash = item.category == CleanupCategory::trash;
        // A move may land on the name of an emptied entry: its record must
        // come after that entry was forgotten.
        if (!forGood)
            forgetEmptied();
        // A deletion is logged before it starts (cut off part-way, its
        // target has its line); a move, one rename, right after it.
        Steps::Announce announce;
        announce.deleting = [this, isTrash](const QStringList &targets) {
            QStringList lines;
            for (const QString &target : targets)
                lines << line(isTrash ? "GELEERT" : "GELÖSCHT", target);
            write(lines);
        };
        announce.trashed = [this](const QString &target) { log.append(line("PAPIERKORB", target)); };
        const Steps::Removal removal = Steps::remove(item, checked, forGood, announce);

        // What went is counted even when a later target stayed; a target
        // that stayed counts only what went of what it held.
        qint64 total = 0;
        int went = 0;
        QList<KeptTarget> kept;
        OwnMove own;
        own.since = Steps::scanStart(item);
        own.title = item.title;
        own.id = item.id();
        for (const Steps::TargetResult &t : removal.gone) {
            if (t.kind == Steps::TargetResult::Kind::alreadyGone)
                continue;
            total += t.bytes;
            if (t.kind == Steps::TargetResult::Kind::kept) {
                // Its line was written before the walk: this one says it stayed.
                write(line("BLEIBT", t.path + QStringLiteral(": ") + t.keptReason));
                kept << KeptTarget{t.path, t.keptReason};
                continue;
            }
            ++went;
            if (isTrash) {
                report.emptiedTrash << TrashEntry{TrashLedger::standardized(t.path), t.bytes};
                forgotten << t.path;
            }
            if (!t.trashLocation.isEmpty()) {
                own.moved << t;
                own.bytes += t.bytes;
            }
            if (t.path.startsWith(recentItemsPrefix))
                recentItemsRemoved = true;
        }
        report.freed += total;
        if (forGood && !isTrash)
            report.freedNow += total;

        const bool someWent = went > 0 || total > 0;
        if (removal.failure) {
            // A deletion's lines came before it: each target that stayed
            // is named again. Logged as failed either way; reported as
            // partly cleaned when some of it went.
            if (forGood) {
                for (const KeptTarget &f : removal.failed)
                    write(line("BLEIBT", f.path + QStringLiteral(": ") + f.reason));
            }
            const QList<KeptTarget> stayed = kept + removal.failed;
            const bool partlyDone = someWent && !stayed.isEmpty();
            if (partlyDone)
                partly(item, stayed);
            skip(item, *removal.failure, "FEHLER", removal.failureDetail, !partlyDone);
        } else if (!kept.isEmpty()) {
            // What changed since the scan, or lies on another volume, stayed.
            if (someWent)
                partly(item, kept);
            else
                skip(item, kept.first().reason, "AUSGELASSEN");
        } else if (went == 0) {
            // Every target had gone already: nothing to count.
        } else if (forGood) {
            ++report.permanent;
        } else {
            ++report.trashed;
            own.counted = true;
        }
        if (emptiesOwnTrash && !forGood && vanishWithTrash().contains(item.category) && !own.moved.isEmpty())
            ownMoves << own;
    }

    void partly(const CleanupItem &item, const QList<KeptTarget> &kept)
    {
        report.partial << Partial{item.title, kept};
        report.partialIds << item.id();
    }

    void forgetEmptied()
    {
        if (!forgotten.isEmpty()) {
            FileStep::before("ledger", forgotten.first());
            TrashLedger().forget(forgotten);
        }
        forgotten.clear();
    }

    void emptyOwnMoves()
    {
        for (const OwnMove &m : std::as_const(ownMoves)) {
            bool allGone = true;
            qint64 bytes = 0;
            QList<KeptTarget> kept;
            for (const Steps::TargetResult &t : m.moved) {
                // Emptied by someone else meanwhile: nothing to do, no line.
                if (!Trash::identify(t.trashLocation) || !t.identity) {
                    forgotten << t.trashLocation;
                    continue;
                }
                write(line("GELEERT", t.trashLocation));
                qint64 freed = 0;
                Steps::KeptInside inside;
                bool vanished = false;
                QString detail;
                // Judged entry by entry against the scan: the move changed nothing inside.
                const auto error = Steps::deleteMovedForGood(t.trashLocation, *t.identity, m.since ? &*m.since : nullptr,
                                                             &freed, &inside, &vanished, &detail);
                bytes += freed;
                const QString reason = error ? *error : inside.reason();
                if (!error && !inside.any()) {
                    forgotten << t.trashLocation;
                    continue;
                }
                // It stays in the Trash, and so does its record there (it can be put back).
                write(QStringLiteral("BLEIBT IM PAPIERKORB ")
                      + DisplayText::oneLine(t.trashLocation + QStringLiteral(": ") + reason
                                             + (detail.isEmpty() ? QString() : QStringLiteral(" (") + detail + QLatin1Char(')'))));
                kept << KeptTarget{t.trashLocation, reason};
                allGone = false;
            }
            report.freedNow += bytes;
            // What went counts by what the emptying freed (a file with another
            // name elsewhere frees nothing); what stayed whole stays counted
            // as moved to the Trash.
            if (allGone || bytes > 0)
                report.freed += bytes - m.bytes;
            if (!allGone) {
                // Moved, but not emptied as the user chose: it says what stayed,
                // beside what a failure already kept of it.
                if (m.counted) {
                    --report.trashed;
                    report.partial << Partial{m.title, kept};
                    report.partialIds << m.id;
                } else if (const qsizetype at = report.partialIds.indexOf(m.id); at >= 0) {
                    report.partial[at].kept += kept;
                }
                continue;
            }
            if (m.counted) {
                --report.trashed;
                ++report.permanent;
            }
        }
    }
};

} // namespace

const QSet<CleanupCategory> &vanishWithTrash()
{
    static const QSet<CleanupCategory> set{CleanupCategory::installers, CleanupCategory::abortedDownloads};
    return set;
}

QString logFile() { return Paths::appLogs() + QStringLiteral("/Bereinigen.log"); }

Report run(const QList<CleanupItem> &items, bool emptiesOwnTrash, const Progress &progress)
{
    const CleanupGuard::OpenFiles openFiles = CleanupGuard::openFiles();
    const Steps::RunFacts facts(openFiles);
    Run r;
    r.recentItemsPrefix = CleanupGuard::home() + QStringLiteral("/Library/Application Support/com.apple.sharedfilelist/");
    r.write({QString(), startLine()});

    const int n = int(items.size());
    for (int i = 0; i < n; ++i) {
        const CleanupItem &item = items.at(i);
        if (progress)
            progress(i, n);
        Steps::Checked checked;
        if (const auto reason = Steps::recheck(item, facts, &checked)) {
            r.skip(item, *reason, "AUSGELASSEN");
            continue;
        }
        if (item.isFileFinding())
            r.removeFiles(item, checked, emptiesOwnTrash);
        else
            r.removeSimulator(item);
    }
    if (progress)
        progress(n, n);

    r.emptyOwnMoves();
    r.forgetEmptied();
    if (r.recentItemsRemoved) {
        Shell::run(QStringLiteral("/usr/bin/killall"), {QStringLiteral("sharedfilelistd")},
                   CleanupTimeouts::scaled(CleanupTimeouts::killall));
        r.write(QStringLiteral("NEUSTART  sharedfilelistd (Listen „Zuletzt benutzt“)"));
    }
    return r.report;
}

} // namespace CleanupRunner
