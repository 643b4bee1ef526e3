#pragma once

// A record of a folder tree as it stands: for each item its kind, mode, owner,
// group, link count, modification time, content and link target. Two records
// compare equal only when nothing in the tree changed, so a refused operation
// can be shown to have left everything byte for byte as it was.

#include <QByteArray>
#include <QFile>
#include <QMap>
#include <QString>
#include <QStringList>

#include <dirent.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/fs.h>
#endif

struct TreeItem
{
    char kind = '?'; // d f l o
    mode_t mode = 0;
    uid_t uid = 0;
    gid_t gid = 0;
    nlink_t links = 0;
    qint64 mtimeNs = 0;
    QByteArray content; // file bytes or link target
    int flags = 0;      // immutable and friends where the file system has them

    bool operator==(const TreeItem &o) const
    {
        return kind == o.kind && mode == o.mode && uid == o.uid && gid == o.gid && links == o.links
            && mtimeNs == o.mtimeNs && content == o.content && flags == o.flags;
    }
    QString describe() const
    {
        return QStringLiteral("%1 mode=%2 uid=%3 gid=%4 links=%5 mtime=%6 flags=%7 content=%8")
            .arg(QChar(kind)).arg(mode, 0, 8).arg(uid).arg(gid).arg(links).arg(mtimeNs).arg(flags)
            .arg(QString::fromUtf8(content.left(40).toHex()));
    }
};

class TreeSnapshot
{
public:
    TreeSnapshot() = default;
    // Items keyed by their full paths.
    explicit TreeSnapshot(const QStringList &roots)
    {
        for (const QString &r : roots)
            add(QFile::encodeName(r), QFile::encodeName(r));
    }
    // Items keyed relative to `root` ("." is the root itself), so two copies compare.
    static TreeSnapshot relative(const QString &root)
    {
        TreeSnapshot s;
        s.add(QFile::encodeName(root), ".");
        return s;
    }

    bool operator==(const TreeSnapshot &o) const { return m_items == o.m_items; }
    bool operator!=(const TreeSnapshot &o) const { return !(*this == o); }

    // The first differences, for a readable failure message.
    QString diff(const TreeSnapshot &other) const
    {
        QStringList out;
        for (auto it = m_items.cbegin(); it != m_items.cend(); ++it) {
            if (!other.m_items.contains(it.key()))
                out << QStringLiteral("gone: ") + QString::fromUtf8(it.key());
            else if (!(other.m_items.value(it.key()) == it.value()))
                out << QStringLiteral("changed: ") + QString::fromUtf8(it.key()) + QStringLiteral(" ")
                        + it.value().describe() + QStringLiteral(" -> ") + other.m_items.value(it.key()).describe();
        }
        for (auto it = other.m_items.cbegin(); it != other.m_items.cend(); ++it) {
            if (!m_items.contains(it.key()))
                out << QStringLiteral("new: ") + QString::fromUtf8(it.key());
        }
        return out.mid(0, 10).join(QLatin1Char('\n'));
    }

    bool contains(const QString &path) const { return m_items.contains(QFile::encodeName(path)); }
    TreeItem item(const QString &path) const { return m_items.value(QFile::encodeName(path)); }

private:
    void add(const QByteArray &path, const QByteArray &display)
    {
        struct stat st;
        if (::lstat(path.constData(), &st) != 0)
            return;
        TreeItem item;
        item.mode = st.st_mode & 07777;
        item.uid = st.st_uid;
        item.gid = st.st_gid;
        item.links = st.st_nlink;
        item.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        if (S_ISDIR(st.st_mode)) {
            item.kind = 'd';
        } else if (S_ISREG(st.st_mode)) {
            item.kind = 'f';
            QFile f(QFile::decodeName(path));
            if (f.open(QIODevice::ReadOnly))
                item.content = f.readAll();
        } else if (S_ISLNK(st.st_mode)) {
            item.kind = 'l';
            QByteArray target(4096, '\0');
            const ssize_t n = ::readlink(path.constData(), target.data(), size_t(target.size()));
            item.content = n >= 0 ? target.left(n) : QByteArray();
        } else {
            item.kind = 'o';
        }
#ifdef __linux__
        if (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) {
            const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                int flags = 0;
                if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0)
                    item.flags = flags & (FS_IMMUTABLE_FL | FS_APPEND_FL);
                ::close(fd);
            }
        }
#endif
        m_items.insert(display, item);
        if (!S_ISDIR(st.st_mode))
            return;
        DIR *dir = ::opendir(path.constData());
        if (!dir)
            return;
        QList<QByteArray> names;
        while (dirent *e = ::readdir(dir)) {
            const QByteArray n(e->d_name);
            if (n != "." && n != "..")
                names << n;
        }
        ::closedir(dir);
        for (const QByteArray &n : names)
            add(path + '/' + n, display + '/' + n);
    }

    QMap<QByteArray, TreeItem> m_items;
};
