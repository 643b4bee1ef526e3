#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class AppLibrary;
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

    AppLibrary *m_library = nullptr;
    bool m_startsWork = true;
    bool m_watching = false;
};
