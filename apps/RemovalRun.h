#pragma once

// One removal of Remover::remove, shared by the files that do its steps
// (Remover.cpp: the order and the report; RemoverDirect.cpp: what we remove
// ourselves; RemoverBatch.cpp: the privileged batch). Internal to apps/.

#include "AppRecords.h"
#include "RemovalJournal.h"
#include "RemovalReport.h"
#include "Remover.h"
#include "RemoverSupport.h"
#include "Shell.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace Remover {

// The outcome of removing one item ourselves.
struct Direct
{
    bool ok = false;
    bool needsRights = false;
    bool vanished = false;
    QString error;
    std::optional<QString> trashed;
    std::optional<Trash::Identity> identity;
};

QString unrecordedText(const QString &path);
QString nameOf(const QString &path);

class Removal
{
public:
    Removal(const InstalledApp &app, RemovalMode mode) : m_app(app) { m_report.mode = mode; }

    RemovalReport run(const QList<Leftover> &leftovers);

private:
    using Subject = RemovalJournal::Subject;

    struct Outcome
    {
        enum class State { open, removed, failed } state = State::open;
        bool viaBatch = false;
        std::optional<QString> trashed;
        QString message;
    };

    static bool needsBatch(const Leftover &l)
    {
        return l.kind == Leftover::Kind::receipts || l.requiresAdmin || l.launchDomain == Leftover::LaunchDomain::system;
    }

    static void stopUserJob(const Leftover &l)
    {
        if (l.launchDomain == Leftover::LaunchDomain::user)
            Shell::run(QStringLiteral("/bin/launchctl"), {QStringLiteral("bootout"), QStringLiteral("gui/") + RemoverSupport::uidText(), l.url},
                       scaledTimeout(launchctlTimeout));
    }

    void fail(int i, const QString &message, bool viaBatch = false)
    {
        m_outcomes[i] = Outcome{Outcome::State::failed, viaBatch, std::nullopt, message};
    }

    void done(int i, const std::optional<QString> &trashed, const std::optional<Trash::Identity> &identity,
              bool viaBatch = false)
    {
        m_outcomes[i] = Outcome{Outcome::State::removed, viaBatch, trashed, {}};
        m_gone << m_chosen.at(i).url;
        if (trashed && identity)
            m_report.trashedIdentities.insert(*trashed, *identity);
    }

    // Why chosen item `i` must stay: what lies at its place now (`now`, else
    // looked at by path) is not the item the list showed, or it changed
    // since (unless only by this run taking something inside it). Nothing
    // when it may go, or when it cannot be looked at now.
    std::optional<QString> changedSinceChosen(int i, const struct stat *now = nullptr) const;
    // The identity the list showed, else the one at the start of the run.
    std::optional<Trash::Identity> chosenIdentity(int i) const;

    void removeChosen(int i, QList<int> *admin);
    void assemble();
    // Permanent: renamed aside in one step, then deleted there, so a cut-off
    // delete never leaves a husk in the item's place. Trash: our Trash mover,
    // with the journal line and the ledger key before the move.
    Direct removeDirectly(const Subject &subject, const QString &path);
    // The Trash folder of the item; another volume's folder is made first,
    // once per batch, by the privileged side.
    QString trashFolder(const QString &path, QList<int> *prepareOps);
    void removeWithAdminRights(const QList<int> &list);
    void removeEmptyParents(bool allowAdminPrompt);
    // Permanent mode removes the folder only while it is still empty (rmdir),
    // so nothing that appeared since the check is lost with it.
    void removeEmptyFolder(const QString &folder, QStringList *pending);

    InstalledApp m_app;
    RemovalReport m_report;
    QList<Leftover> m_chosen;
    QList<Outcome> m_outcomes;
    QList<std::optional<ItemIdentity>> m_seen; // per chosen item: as the list showed it
    QStringList m_gone;                          // chosen items this run removed so far
    QDateTime m_at;
    std::unique_ptr<RemovalJournal> m_journal;
    QList<PrivilegedOp> m_ops;
    QHash<QString, QList<int>> m_preparedTrash;
};

} // namespace Remover
