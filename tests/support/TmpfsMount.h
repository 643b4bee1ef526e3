#pragma once

// A second volume inside a fixture: a small tmpfs mounted on a folder the
// test made, unmounted again when the object goes (lazily, so a test that
// failed with a descriptor still open leaves no mount behind). Each mount
// has a source name of its own, so one moved along with a renamed folder is
// found in the mount table all the same; no descriptor of it stays open,
// which a check for open files would see. Mounting needs root (CI runs the
// tests as root); elsewhere `skipReason()` says why and the test skips with
// it.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

#include <atomic>
#include <cerrno>
#include <cstring>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

class TmpfsMount
{
public:
    // Makes `folder` (and what leads to it) if needed and mounts a tmpfs on it.
    explicit TmpfsMount(const QString &folder)
        : m_folder(folder)
    {
        static std::atomic_int counter{0};
        m_source = "quorvel-test-" + QByteArray::number(::getpid()) + '-' + QByteArray::number(++counter);
        if (!QDir().mkpath(folder)) {
            m_reason = QStringLiteral("cannot make %1").arg(folder);
            return;
        }
        const QByteArray path = QFile::encodeName(folder);
        if (::mount(m_source.constData(), path.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=8m,mode=0755") != 0) {
            m_reason = QStringLiteral("mounting a tmpfs on %1 is refused here (%2); it needs root")
                           .arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        m_mounted = true;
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

    // Undoes the mount wherever it now stands.
    void unmount()
    {
        if (!m_mounted)
            return;
        for (const QByteArray &at : placesOf(m_source))
            ::umount2(at.constData(), MNT_DETACH);
        m_mounted = false;
    }

private:
    // The mount points of the mounts named `source`, from /proc/self/mounts
    // (blanks and the like written as octal escapes there).
    static QList<QByteArray> placesOf(const QByteArray &source)
    {
        QList<QByteArray> out;
        QFile table(QStringLiteral("/proc/self/mounts"));
        if (!table.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray &line : table.readAll().split('\n')) {
            const QList<QByteArray> fields = line.split(' ');
            if (fields.size() < 2 || fields[0] != source)
                continue;
            QByteArray at;
            const QByteArray &raw = fields[1];
            for (qsizetype i = 0; i < raw.size(); ++i) {
                if (raw[i] == '\\' && i + 3 < raw.size()) {
                    at += char(raw.mid(i + 1, 3).toInt(nullptr, 8));
                    i += 3;
                } else {
                    at += raw[i];
                }
            }
            out << at;
        }
        return out;
    }

    QString m_folder;
    QString m_reason;
    QByteArray m_source;
    bool m_mounted = false;
};

// In a test: TmpfsMount mount(dir + "/inner"); QUORVEL_SKIP_WITHOUT(mount);
#define QUORVEL_SKIP_WITHOUT(mount)                                                                                    \
    do {                                                                                                               \
        if (!(mount).mounted())                                                                                        \
            QSKIP(qPrintable((mount).skipReason()));                                                                   \
    } while (false)
