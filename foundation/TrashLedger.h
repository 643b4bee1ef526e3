#pragma once

#include "Clock.h"
#include "Defaults.h"

#include <QSet>
#include <QString>
#include <QStringList>

// What the app itself moved to the Trash, and when: a dictionary of
// standardized path -> seconds since 1970 in the defaults. Entries older than
// 7 days go whenever something is recorded. Every change is one guarded
// read-modify-write, so moves recorded from several threads lose nothing.
class TrashLedger
{
public:
    static inline const QString key = QStringLiteral("quorvelRecentlyTrashed");

    explicit TrashLedger(Defaults &defaults = Defaults::shared(), const Clock &clock = Clock::system());

    // The items' locations inside the Trash.
    void record(const QStringList &paths) const;
    void forget(const QStringList &paths) const;
    // Paths recorded less than 24 hours ago (a time in the future counts as recent).
    QSet<QString> recentPaths() const;

    // The key form of a path: absolute, dots resolved, no trailing slash.
    static QString standardized(const QString &path);

private:
    QVariantMap read() const;

    Defaults &m_defaults;
    const Clock &m_clock;
};
