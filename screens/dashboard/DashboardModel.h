#pragma once

#include "DashboardTexts.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class AppLibrary;
class UpdateCenter;
class QQmlEngine;
class QJSEngine;

// The dashboard's five tiles as the page shows them: figure, caption and busy
// flag per section, following the cleanup, status and app models. While the
// page is in view it keeps memory live and makes sure the other figures get
// measured once. Main thread only.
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

    QVariantList tiles() const;

    // The page came into view / left it.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void disappear();

signals:
    void tilesChanged();

private:
    DashboardModel();

    DashboardTexts::UpdateState updateState() const;

    AppLibrary *m_library = nullptr;
    UpdateCenter *m_updates = nullptr;
    // A check was seen to end since the update center was handed over.
    bool m_checkEnded = false;
    bool m_startsWork = true;
    bool m_watching = false;
};
