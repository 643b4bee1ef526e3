#pragma once

#include "AppRecords.h"
#include "ItemIdentity.h"
#include "Preferences.h"
#include "RemovalReport.h"

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <sys/types.h>

#include <functional>
#include <optional>
#include <variant>

class AppLibrary;
class Clock;

// The work of the uninstall section that outlives a detail pane: searching,
// removing, putting back and quitting an application, one at a time per
// application (keyed by bundle path). A removal goes on to the library,
// the savings store and the reward when its pane is gone, and its result
// waits here until a pane for that application takes it. GUI thread only;
// the file work runs on workers (QFutureWatcher hands it back).
class AppDetailFlows : public QObject
{
    Q_OBJECT

public:
    static AppDetailFlows &shared();
    explicit AppDetailFlows(QObject *parent = nullptr);

    // The app library every pane works on (the shell sets it).
    void setLibrary(AppLibrary *library) { m_library = library; }
    AppLibrary *library() const { return m_library; }

    enum class Kind { removing, restoring };
    struct Running
    {
        Kind kind = Kind::removing;
        RemovalMode mode = RemovalMode::trash;
        RemovalReport report; // restoring: the report being put back
    };
    // What runs for the application now, if anything.
    std::optional<Running> running(const QString &appURL) const;
    bool isBusy(const QString &appURL) const { return m_running.contains(appURL); }

    // The application bundle as it lies on disk: the folder itself and its
    // Info.plist. Another bundle put in its place, an update written into
    // it or its disappearance all change it.
    struct BundleStamp
    {
        // The bundle counts only as which folder it is (its times move with
        // every name added inside); its Info.plist as the same file, not
        // written since.
        std::optional<ItemIdentity> bundle;
        std::optional<ItemIdentity> info;
        bool operator==(const BundleStamp &other) const;
    };
    static BundleStamp stampOf(const QString &bundle);

    // What a search found: the application as read then, its bundle and the
    // leftovers that were on disk. The list a pane shows, and the content a
    // removal it confirms must still find.
    struct Found
    {
        InstalledApp app;
        BundleStamp bundle;
        QList<Leftover> leftovers;
    };

    // A removal that found the application's files changed since they were
    // shown (a leftover came or grew, the bundle was replaced or went):
    // nothing was removed; `now` is what lies there now.
    struct Changed
    {
        Found now;
    };

    // A finished removal or restore, or a removal that did not run, that no
    // pane has taken yet.
    using Outcome = std::variant<RemovalReport, RestoreReport, Changed>;
    std::optional<Outcome> takeOutcome(const QString &appURL);

    // The leftover search (the finder may be replaced by tests). Only what is
    // on disk is offered: an entry the finder names that no longer exists
    // (a bundle that vanished) is left out; receipts name records, not files.
    using Finder = std::function<QList<Leftover>(const InstalledApp &app, const QList<InstalledApp> &all)>;
    QFuture<Found> find(const InstalledApp &app, const QList<InstalledApp> &all) const;
    void setFinder(Finder finder) { m_finder = std::move(finder); }

    // Starts the removal of `selected` (a part of `shown.leftovers`) or the
    // restore; false (nothing started) while other work runs for the
    // application. Right before the removal the worker searches again and
    // compares with `shown` by content; any difference and nothing is
    // removed (the outcome is Changed). `all` is the library's list.
    bool remove(const InstalledApp &app, const Found &shown, const QList<Leftover> &selected, RemovalMode mode,
                const QList<InstalledApp> &all);
    bool restore(const InstalledApp &app, const RemovalReport &report);

    // Asks every running instance to quit (TERM, never a forced end) and
    // waits up to 100 × 0.1 s on the engines' clock; `done` gets whether
    // all have ended and runs only while `context` lives.
    static constexpr int quitPolls = 100;
    static constexpr int quitPollMs = 100;
    void quit(const InstalledApp &app, QObject *context, std::function<void(bool ended)> done);

    // The report of what a restore left in the Trash: the items that still
    // lie there as the removal put them (read from disk); nothing when none
    // does. Blocks briefly; any thread.
    static std::optional<RemovalReport> remainder(const RemovalReport &report, const RestoreReport &result);

signals:
    // Work for the application began or ended (its outcome is waiting).
    void started(const QString &appURL);
    void finished(const QString &appURL);

private:
    // The search itself, on the calling thread.
    static Found search(const Finder &finder, const InstalledApp &app, const QList<InstalledApp> &all);
    void removalDone(const InstalledApp &app, const RemovalReport &report);
    void restoreDone(const InstalledApp &app, const RemovalReport &report, const RestoreReport &result,
                     const std::optional<RemovalReport> &rest);
    void end(const QString &appURL, Outcome outcome);

    QPointer<AppLibrary> m_library;
    Finder m_finder;
    QHash<QString, Running> m_running;
    QHash<QString, Outcome> m_outcomes;
};
