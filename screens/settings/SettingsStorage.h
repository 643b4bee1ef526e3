#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class Defaults;
class QJSEngine;
class QQmlEngine;

// Whether the settings reach the disk, as the settings window's footer and
// the app's notices tell it: once per run where a damaged settings file was
// kept (the store started afresh), and once per run that changes cannot be
// saved. Main thread only.
class SettingsStorage : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Changes reach the disk.
    Q_PROPERTY(bool saves READ saves NOTIFY changed FINAL)
    // The footer's line: every change applies at once, or until the end of
    // the run and why.
    Q_PROPERTY(QString footerNote READ footerNote NOTIFY changed FINAL)

public:
    static SettingsStorage &shared();
    static SettingsStorage *create(QQmlEngine *, QJSEngine *);
    // Over another store (tests); the shared one uses Defaults::shared().
    explicit SettingsStorage(Defaults &defaults, QObject *parent = nullptr);

    bool saves() const;
    QString footerNote() const;

    // From now on the user is told, in the floating notice: at once where a
    // damaged file was kept, and the first time a change is not saved.
    // Later calls do nothing.
    void tellUser();

    // The notices' texts.
    QString setAsideTitle() const;
    QString setAsideMessage() const;
    QString unsavedTitle() const;
    QString unsavedMessage() const;

signals:
    void changed();

private:
    void tellUnsaved();

    Defaults &m_defaults;
    bool m_telling = false;
    bool m_toldSetAside = false;
    bool m_toldUnsaved = false;
};
