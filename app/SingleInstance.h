#pragma once

#include "SingleInstanceHome.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

// One running Quorvel per session and per home: the first start owns the
// session-bus name and the home's lock; a later start on the same bus asks
// the owner to reopen its window and ends, one on another bus that finds the
// home held says so and ends. Main thread only.
class SingleInstance : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.pelkam.Quorvel")

public:
    static inline const QString serviceName = QStringLiteral("com.pelkam.Quorvel");
    static inline const QString objectPath = QStringLiteral("/com/pelkam/Quorvel");

    enum class Outcome { owner, reopenedOther, noBus, homeInUse };

    // `reopen` runs when another start asks for the window.
    explicit SingleInstance(std::function<void()> reopen, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Claims the name, then the lock of `home` (Paths::home() when empty);
    // when another process owns the name, calls its Reopen. Without a
    // session bus only the home's lock decides.
    Outcome claim(const QString &service = serviceName);
    Outcome claimOn(QDBusConnection bus, const QString &service, const QString &home = {});

    // The text a start that found the home held ends with.
    static QString homeInUseText(qint64 holder);

public slots:
    Q_SCRIPTABLE void Reopen();

private:
    Outcome holdHome(QDBusConnection bus, const QString &service, const QString &home, Outcome owned);

    std::function<void()> m_reopen;
    std::unique_ptr<SingleInstanceHome> m_home;
};
