/*
 * Turns the center's change signals into calls of the library by comparing each new state with a
 * remembered one. The slots get no details, so the seen ids show which entries are new, and the
 * noted restores show which have ended. Both slots finish by noting restores, because a bundle
 * path can be looked up only while the entry is listed.
 */
#include "LibraryFollowsUpdates.h"

#include "AppLibrary.h"
#include "UpdateCenter.h"

#include <QHash>
#include <QObject>
#include <QSet>

namespace {

class Follower : public QObject
{
public:
    Follower(UpdateCenter &center, AppLibrary &library) : QObject(&library), m_center(center), m_library(library)
    {
        for (const RecentUpdate &r : center.recentUpdates())
            m_seen.insert(r.id());
        noteRestoring();
        connect(&center, &UpdateCenter::recentUpdatesChanged, this, &Follower::recentChanged);
        connect(&center, &UpdateCenter::restoringChanged, this, &Follower::restoringChanged);
    }

private:
    void recentChanged()
    {
        QSet<QString> now;
        for (const RecentUpdate &r : m_center.recentUpdates()) {
            now.insert(r.id());
            if (!m_seen.contains(r.id()))
                m_library.bundleChanged(r.url);
        }
        // Replaced, not merged: an id that left the list and comes back is told again.
        m_seen = now;
        noteRestoring();
    }

    void restoringChanged()
    {
        const QSet<QString> &restoring = m_center.restoring();
        for (auto it = m_restoring.begin(); it != m_restoring.end();) {
            if (restoring.contains(it.key())) {
                ++it;
                continue;
            }
            // The noted path is used because the entry itself may have left the recent list by
            // now.
            m_library.bundleChanged(it.value());
            it = m_restoring.erase(it);
        }
        noteRestoring();
    }

    // The bundle of each app being restored, read while its entry is listed.
    void noteRestoring()
    {
        for (const QString &bundleID : m_center.restoring()) {
            if (m_restoring.contains(bundleID))
                continue;
            for (const RecentUpdate &r : m_center.recentUpdates()) {
                if (r.bundleID == bundleID) {
                    m_restoring.insert(bundleID, r.url);
                    break;
                }
            }
        }
    }

    UpdateCenter &m_center;
    AppLibrary &m_library;
    QSet<QString> m_seen;                // ids of the recent updates already told
    QHash<QString, QString> m_restoring; // bundle identifier -> bundle path
};

} // namespace

namespace LibraryFollowsUpdates {

// The library is the QObject parent and deletes the follower. A second call would add another
// follower and tell each change twice.
void follow(UpdateCenter &center, AppLibrary &library) { new Follower(center, library); }

} // namespace LibraryFollowsUpdates
