#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>

// One running Quorvel per session: the first start owns the session-bus name,
// a later start asks it to reopen its window and ends. Main thread only.
class SingleInstance : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.pelkam.Quorvel")

public:
    static inline const QString serviceName = QStringLiteral("com.pelkam.Quorvel");
    static inline const QString objectPath = QStringLiteral("/com/pelkam/Quorvel");

    enum class Outcome { owner, reopenedOther, noBus };

    // `reopen` runs when another start asks for the window.
    explicit SingleInstance(std::function<void()> reopen, QObject *parent = nullptr);

    // Claims the name; when another process owns it, calls its Reopen.
    // Without a session bus the app runs on its own.
    Outcome claim(const QString &service = serviceName);
    Outcome claimOn(QDBusConnection bus, const QString &service);

public slots:
    Q_SCRIPTABLE void Reopen();

private:
    std::function<void()> m_reopen;
};
