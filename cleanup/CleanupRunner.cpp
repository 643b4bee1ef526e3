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
    void skip(const CleanupItem &item, const QString &reason, const char *tag, const QString &detail = {})
    {
        report.skipped << Skipped{item.title, reason};
        report.skippedIds << item.id();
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

        // What went is counted even when a later target stayed.
        qint64 total = 0;
        OwnMove own;
        for (const Steps::TargetResult &t : removal.gone) {
            if (t.kind == Steps::TargetResult::Kind::alreadyGone)
                continue;
            total += t.bytes;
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

        if (removal.failure) {
            skip(item, *removal.failure, "FEHLER", removal.failureDetail);
        } else if (removal.keptChanged) {
            // What changed since the scan stayed; the rest went (counted above).
            skip(item, Steps::changedText(), "AUSGELASSEN");
        } else if (forGood) {
            ++report.permanent;
        } else {
            ++report.trashed;
            own.counted = true;
        }
        if (emptiesOwnTrash && !forGood && vanishWithTrash().contains(item.category) && !own.moved.isEmpty())
            ownMoves << own;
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
            for (const Steps::TargetResult &t : m.moved) {
                forgotten << t.trashLocation;
                // Emptied by someone else meanwhile: nothing to do, no line.
                if (!Trash::identify(t.trashLocation))
                    continue;
                write(line("GELEERT", t.trashLocation));
                bool vanished = false;
                QString detail;
                if (const auto error = Steps::deleteForGood(t.trashLocation, t.identity, &vanished, &detail)) {
                    write(QStringLiteral("BLEIBT IM PAPIERKORB ")
                          + DisplayText::oneLine(t.trashLocation + QStringLiteral(": ") + *error
                                                 + (detail.isEmpty() ? QString() : QStringLiteral(" (") + detail + QLatin1Char(')'))));
                    allGone = false;
                }
            }
            if (!allGone)
                continue;
            report.freedNow += m.bytes;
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
