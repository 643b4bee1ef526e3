#pragma once

// A folder or a file of a fixture bound at another place of it (mount
// --bind), as a user's shared folder or a document bound into a home would
// be; undone when the object goes (lazily, so a descriptor a failed test left
// open leaves no mount behind). The place is made when missing: a folder for
// a folder, an empty file for a file. Mounting needs root (CI runs the tests
// as root); elsewhere skipReason() says why and the test skips with it:
//   BindMount bound(source, at); QUORVEL_SKIP_WITHOUT(bound);

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cerrno>
#include <cstring>

#include <sys/mount.h>
#include <sys/stat.h>

class BindMount
{
public:
    BindMount(const QString &source, const QString &at)
        : m_at(at)
    {
        struct stat st{};
        if (::stat(QFile::encodeName(source).constData(), &st) != 0) {
            m_reason = QStringLiteral("nothing to bind at %1").arg(source);
            return;
        }
        const bool placed = S_ISDIR(st.st_mode) ? QDir().mkpath(at)
                                                : QDir().mkpath(QFileInfo(at).absolutePath())
                                                      && (QFileInfo::exists(at) || QFile(at).open(QIODevice::WriteOnly));
        if (!placed) {
            m_reason = QStringLiteral("cannot make %1").arg(at);
            return;
        }
        if (::mount(QFile::encodeName(source).constData(), QFile::encodeName(at).constData(), nullptr, MS_BIND,
                    nullptr)
            != 0) {
            m_reason = QStringLiteral("binding %1 on %2 is refused here (%3); it needs root")
                           .arg(source, at, QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        m_mounted = true;
    }
    ~BindMount()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_at).constData(), MNT_DETACH);
    }
    BindMount(const BindMount &) = delete;
    BindMount &operator=(const BindMount &) = delete;

    bool mounted() const { return m_mounted; }
    // Empty when mounted.
    QString skipReason() const { return m_reason; }

private:
    QString m_at;
    QString m_reason;
    bool m_mounted = false;
};

#ifndef QUORVEL_SKIP_WITHOUT
#define QUORVEL_SKIP_WITHOUT(mount)                                                                                    \
    do {                                                                                                               \
        if (!(mount).mounted())                                                                                        \
            QSKIP(qPrintable((mount).skipReason()));                                                                   \
    } while (false)
#endif
