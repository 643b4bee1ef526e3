#pragma once

#include "MaintenanceLooks.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class MaintenanceViewModel;

// One job's icon in the run-all bar's strip, in both of its forms: the same
// object (and item) moves between its place in the full selection row and
// its place in the pass. Owned by the view model; main thread only.
class JobStripIconModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by MaintenanceViewModel")
    Q_PROPERTY(QString job READ job CONSTANT FINAL)
    Q_PROPERTY(QString jobSymbol READ jobSymbol CONSTANT FINAL)
    Q_PROPERTY(bool shown READ shown NOTIFY changed FINAL)
    Q_PROPERTY(int slot READ slot NOTIFY changed FINAL)
    // "off", "on" (selection form); "waiting", "running", "done", "failed", "stopped" (pass).
    Q_PROPERTY(QString state READ state NOTIFY changed FINAL)
    Q_PROPERTY(bool isButton READ isButton NOTIFY changed FINAL)
    // The symbol drawn now: the job's, or a check or exclamation mark when done.
    Q_PROPERTY(QString symbol READ symbol NOTIFY changed FINAL)
    Q_PROPERTY(QString tooltip READ tooltip NOTIFY changed FINAL)
    Q_PROPERTY(QString accessibleName READ accessibleName NOTIFY changed FINAL)
    Q_PROPERTY(QString accessibleValue READ accessibleValue NOTIFY changed FINAL)

public:
    using Job = MaintenanceCenter::Job;

    JobStripIconModel(Job job, MaintenanceViewModel &owner);

    Job jobValue() const { return m_job; }
    QString job() const { return MaintenanceCenter::rawValue(m_job); }
    QString jobSymbol() const { return MaintenanceCenter::symbol(m_job); }
    const MaintenanceLooks::StripIcon &look() const { return m_look; }
    bool shown() const { return m_look.shown; }
    int slot() const { return m_look.slot; }
    QString state() const { return MaintenanceLooks::stateName(m_look.state); }
    bool isButton() const;
    QString symbol() const;
    QString tooltip() const;
    QString accessibleName() const;
    QString accessibleValue() const;

    // A click in the selection form adds or removes the job (the profile
    // becomes custom); nothing in the pass form.
    Q_INVOKABLE void click();

    void update(const MaintenanceLooks::StripIcon &look);

signals:
    void changed();

private:
    Job m_job;
    MaintenanceViewModel &m_owner;
    MaintenanceLooks::StripIcon m_look;
};
