#pragma once

// Kernels that answer less than this one, played through VolumeBounds' test
// seam: each row leaves exactly one way of telling a mount root working, so
// a test sees every layer of the judgement's fallback answer alone, and a
// last row where nothing answers.
//
//   OldKernel::addRows() in a _data function adds the column "kernel";
//   skip where OldKernel::missing(way, folder) says why; OldKernel k(way); ... run the route ...;
//   k.answers() is false for the row where nothing can tell.

#include "VolumeBounds.h"

#include <QByteArray>
#include <QFile>
#include <QTest>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>

class OldKernel
{
public:
    enum Way {
        statxMountId, // statx without the mount-root bit, with the mount id (5.8's mask, a filter)
        fileHandle,   // statx without either; name_to_handle_at answers (before 5.8)
        fdinfo,       // statx refused (ENOSYS), no file handles; /proc's fdinfo answers
        mountTable,   // only the mount table answers
        nothing,      // nothing answers: whatever it is, it is kept
    };

    static void addColumn() { QTest::addColumn<int>("kernel"); }
    static const char *name(Way way)
    {
        switch (way) {
        case statxMountId: return "statx mount id";
        case fileHandle: return "file handle";
        case fdinfo: return "fdinfo";
        case mountTable: return "mount table";
        case nothing: return "nothing answers";
        }
        return "?";
    }
    static constexpr Way all[] = {statxMountId, fileHandle, fdinfo, mountTable, nothing};

    explicit OldKernel(int way)
        : m_way(Way(way))
    {
        switch (m_way) {
        case statxMountId:
            m_kernel = {&statxWithoutBit, &noHandles, &noProc};
            break;
        case fileHandle:
            m_kernel = {&statxWithoutBitOrMountId, nullptr, &noProc};
            break;
        case fdinfo:
            m_kernel = {&noStatx, &noHandles, nullptr};
            break;
        case mountTable:
            m_kernel = {&noStatx, &noHandles, &tableOnly};
            break;
        case nothing:
            m_kernel = {&noStatx, &noHandles, &noProc};
            break;
        }
        VolumeBounds::setKernelForTests(&m_kernel);
    }
    ~OldKernel() { VolumeBounds::setKernelForTests(nullptr); }
    OldKernel(const OldKernel &) = delete;
    OldKernel &operator=(const OldKernel &) = delete;

    // Why the real kernel here cannot play this row (the way it leaves
    // working is missing on `folder`'s file system); empty when it can.
    static QString missing(int way, const QString &folder)
    {
        const QByteArray path = QFile::encodeName(folder);
        switch (Way(way)) {
        case statxMountId: {
            struct statx sx{};
            if (::statx(AT_FDCWD, path.constData(), AT_SYMLINK_NOFOLLOW, STATX_MNT_ID, &sx) != 0
                || !(sx.stx_mask & STATX_MNT_ID))
                return QStringLiteral("statx gives no mount id here");
            return {};
        }
        case fileHandle: {
            alignas(struct file_handle) char room[sizeof(struct file_handle) + MAX_HANDLE_SZ] = {};
            auto *handle = reinterpret_cast<struct file_handle *>(room);
            handle->handle_bytes = MAX_HANDLE_SZ;
            int id = -1;
            if ((::name_to_handle_at(AT_FDCWD, path.constData(), handle, &id, 0) != 0 && errno != EOVERFLOW) || id < 0)
                return QStringLiteral("this file system gives no file handles");
            return {};
        }
        case fdinfo: {
            QFile info(QStringLiteral("/proc/self/fdinfo/0"));
            if (!info.open(QIODevice::ReadOnly) || !info.readAll().contains("mnt_id:"))
                return QStringLiteral("/proc/self/fdinfo lists no mount id here");
            return {};
        }
        case mountTable:
            if (!QFile::exists(QStringLiteral("/proc/self/mountinfo")))
                return QStringLiteral("no mount table at /proc/self/mountinfo");
            return {};
        case nothing:
            return {};
        }
        return {};
    }

    Way way() const { return m_way; }
    // Some way still tells a mount root from a folder.
    bool answers() const { return m_way != nothing; }
    // What the judgement says of a mount root of the same volume here.
    VolumeBounds::Verdict boundVerdict() const
    {
        return answers() ? VolumeBounds::Verdict::mountRoot : VolumeBounds::Verdict::cannotTell;
    }

private:
    static int statxWithoutBit(int dirFd, const char *name, int flags, unsigned int mask, struct statx *out)
    {
        const int rc = ::statx(dirFd, name, flags, mask, out);
        if (rc == 0) {
            out->stx_attributes_mask &= ~quint64(STATX_ATTR_MOUNT_ROOT);
            out->stx_attributes &= ~quint64(STATX_ATTR_MOUNT_ROOT);
        }
        return rc;
    }
    static int statxWithoutBitOrMountId(int dirFd, const char *name, int flags, unsigned int mask, struct statx *out)
    {
        const int rc = statxWithoutBit(dirFd, name, flags, mask, out);
        if (rc == 0) {
            out->stx_mask &= ~STATX_MNT_ID;
            out->stx_mnt_id = 0;
        }
        return rc;
    }
    static int noStatx(int, const char *, int, unsigned int, struct statx *)
    {
        errno = ENOSYS;
        return -1;
    }
    static int noHandles(int, const char *, struct file_handle *, int *, int)
    {
        errno = EOPNOTSUPP;
        return -1;
    }
    static bool noProc(const char *, QByteArray *) { return false; }
    static bool tableOnly(const char *path, QByteArray *out)
    {
        if (qstrcmp(path, "/proc/self/mountinfo") != 0)
            return false;
        QFile table(QString::fromLatin1(path));
        if (!table.open(QIODevice::ReadOnly))
            return false;
        *out = table.readAll();
        return !out->isEmpty();
    }

    Way m_way;
    VolumeBounds::Kernel m_kernel;
};
