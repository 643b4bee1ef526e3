#pragma once

// A private folder for a test's sockets whose paths fit a socket address
// (107 bytes) whatever the temporary folder is: inside it where it leaves
// room for a name of ours, else under the system's /tmp. Removed with the
// object. ctest's temporary folder is short; a hand-set TMPDIR may not be.

#include "TestFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <sys/stat.h>

class SocketFolder
{
public:
    // Room kept for a socket's own name (dbus-daemon's takes 15 bytes).
    static constexpr qsizetype longestName = 40;

    SocketFolder()
        : m_base(base()), m_dir(m_base + QStringLiteral("/sockets-XXXXXX")),
          m_made(TestFolder::requireMade(m_dir, "SocketFolder", m_base))
    {
    }

    // Always true: without its folder the test program ends (TestFolder).
    bool isValid() const { return m_made; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

    // Lets other users reach the sockets in it (a client run as nobody).
    bool openToOthers() const { return ::chmod(QFile::encodeName(m_dir.path()).constData(), 0755) == 0; }

private:
    static QString base()
    {
        const QString temp = QDir::tempPath();
        if (temp.isEmpty())
            return QFileInfo(TestFolder::templateFor("sockets")).path(); // nowhere: a temporary folder is gone
        const qsizetype room = 107 - qsizetype(sizeof "/sockets-XXXXXX/") - longestName;
        return QFile::encodeName(temp).size() <= room ? temp : QStringLiteral("/tmp");
    }

    QString m_base;
    QTemporaryDir m_dir;
    bool m_made = false;
};
