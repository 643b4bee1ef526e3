#pragma once

#include <QString>
#include <QStringList>

// The home folder one running Quorvel works on, held by an exclusive lock on
// a file in its Application Support folder: two processes never work on one
// home, whatever session bus each of them has. The lock ends with the
// process, and with an exec (a relaunch starts the program anew).
//
// The first start also notes which of the home's standard folders were not
// there yet, so that the removal script can take back those Quorvel made once
// they are empty (resources/uninstall_quorvel.sh keeps the same list).
class SingleInstanceHome
{
public:
    explicit SingleInstanceHome(QString home);
    ~SingleInstanceHome();
    SingleInstanceHome(const SingleInstanceHome &) = delete;
    SingleInstanceHome &operator=(const SingleInstanceHome &) = delete;

    // True when this process holds the home now (also where the file system
    // offers no locks); false when another process holds it.
    bool lock();
    bool isLocked() const { return m_fd >= 0; }
    // The process the lock file names, 0 when unknown.
    qint64 holder() const { return m_holder; }

    static QString lockPath(const QString &home);
    static QString madeRecordPath(const QString &home);
    // Folders below the home that Quorvel may be the first to make, the
    // deepest first.
    static const QStringList &standardFolders();

private:
    void noteFoldersMadeHere(const QStringList &missing) const;

    QString m_home;
    int m_fd = -1;
    qint64 m_holder = 0;
};
