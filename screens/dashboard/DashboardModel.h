#pragma once

#include "DashboardTexts.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class AppLibrary;
class CleanupCenter;
class UpdateCenter;
class QQmlEngine;
class QJSEngine;

// The dashboard's five tiles as the page shows them: figure, caption and busy
// flag per section, following the cleanup, status and app models. While the
// page is in view it keeps memory live and makes sure the other figures get
// measured once. Leaving the view ends the page's work: memory is no longer
// read for it, and what it would still have started (the cleanup scan after
// the quick estimate) is not started. What already runs in a model (an
// estimate, a library scan, an update check) is the model's and runs to its
// end for every screen that waits for it. Main thread only.
class DashboardModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // [{section, value, caption, busy}] in section order.
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY tilesChanged FINAL)

public:
    static DashboardModel &shared();
    static DashboardModel *create(QQmlEngine *, QJSEngine *);

    // The application's one app library (owned by the shell).
    void setLibrary(AppLibrary *library);
    // The application's update center; without one the tile waits for a check.
    void setUpdates(UpdateCenter *updates);
    // Off in tests that only look at the page.
    void setStartsWork(bool on) { m_startsWork = on; }
    // The cleanup model the tiles follow and the page's work uses (tests);
    // nullptr: the shared one.
    void setCleanup(CleanupCenter *center);
    bool isInView() const { return m_inView; }

    QVariantList tiles() const;

    // The page came into view / left it. A second appear() while in view
    // starts nothing; while work is off, appear() does nothing at all (the
    // shell calls it again once the work may start).
    Q_INVOKABLE void appear();
    Q_INVOKABLE void disappear();

signals:
    void tilesChanged();

private:
    DashboardModel();

    DashboardTexts::UpdateState updateState() const;
    CleanupCenter &cleanup() const;
    void connectCleanup();

    AppLibrary *m_library = nullptr;
    UpdateCenter *m_updates = nullptr;
    // A check was seen to end since the update center was handed over.
    bool m_checkEnded = false;
    bool m_startsWork = true;
    CleanupCenter *m_cleanup = nullptr;
    bool m_inView = false;
    // Counts the visits: work that waited sees whether its visit still lasts.
    quint64 m_visit = 0;
};
