#pragma once

// A second volume inside a fixture: a small tmpfs mounted on a folder the
// test made, unmounted again when the object goes (lazily, so a test that
// failed with a descriptor still open leaves no mount behind; through a
// descriptor of its root, so a mount moved along with a renamed folder is
// found all the same). Mounting
// needs root (CI runs the tests as root); elsewhere `skipReason()` says why
// and the test skips with it.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>
#include <sys/stat.h>

class TmpfsMount
{
public:
    // Makes `folder` (and what leads to it) if needed and mounts a tmpfs on it.
    explicit TmpfsMount(const QString &folder)
        : m_folder(folder)
    {
        if (!QDir().mkpath(folder)) {
            m_reason = QStringLiteral("cannot make %1").arg(folder);
            return;
        }
        const QByteArray path = QFile::encodeName(folder);
        if (::mount("quorvel-test", path.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=8m,mode=0755") != 0) {
            m_reason = QStringLiteral("mounting a tmpfs on %1 is refused here (%2); it needs root")
                           .arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        m_mounted = true;
        m_root = ::open(path.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
    ~TmpfsMount() { unmount(); }
    TmpfsMount(const TmpfsMount &) = delete;
    TmpfsMount &operator=(const TmpfsMount &) = delete;

    bool mounted() const { return m_mounted; }
    // Empty when mounted.
    QString skipReason() const { return m_reason; }
    QString folder() const { return m_folder; }

    // The device of the mounted volume, 0 when not mounted.
    dev_t device() const
    {
        struct stat st{};
        if (!m_mounted || ::stat(QFile::encodeName(m_folder).constData(), &st) != 0)
            return 0;
        return st.st_dev;
    }

    void unmount()
    {
        if (m_mounted) {
            const QByteArray root = "/proc/self/fd/" + QByteArray::number(m_root);
            if (m_root < 0 || ::umount2(root.constData(), MNT_DETACH) != 0)
                ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
        }
        if (m_root >= 0)
            ::close(m_root);
        m_root = -1;
        m_mounted = false;
    }

private:
    QString m_folder;
    QString m_reason;
    bool m_mounted = false;
    int m_root = -1; // the mounted volume's root
};

// In a test: TmpfsMount mount(dir + "/inner"); QUORVEL_SKIP_WITHOUT(mount);
#define QUORVEL_SKIP_WITHOUT(mount)                                                                                    \
    do {                                                                                                               \
        if (!(mount).mounted())                                                                                        \
            QSKIP(qPrintable((mount).skipReason()));                                                                   \
    } while (false)
