// The data of copied files: holes stay holes, and the target volume keeps a
// margin free.

#include "FdWalkDetail.h"

#include <QCoreApplication>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace FdWalk::Detail {

namespace {

// Only for file systems that cannot copy ranges themselves; on the heap.
constexpr size_t kBufferSize = size_t(1) << 20;
// Free space is read again after this many bytes, in case others fill the volume too.
constexpr quint64 kRecheckBytes = quint64(64) << 20;

bool rangeCopyUnsupported(int e)
{
    return e == EXDEV || e == EINVAL || e == ENOSYS || e == EOPNOTSUPP || e == ENOTSUP || e == EBADF
        || e == EPERM;
}

quint64 allocated(const struct stat &st) { return quint64(qMax<blkcnt_t>(st.st_blocks, 0)) * 512; }

} // namespace

Error DataCopier::reserve(int dstDir, const struct stat &st, const Item &item)
{
    m_reserved = allocated(st);
    m_written = 0;
    if (m_keepFree == 0)
        return {};
    if (!m_haveBudget || m_reserved > m_budget || m_sinceCheck >= kRecheckBytes) {
        struct statvfs volume;
        if (::fstatvfs(dstDir, &volume) != 0)
            return failErrno(item.display());
        // What ordinary users may still use: root's reserve is not ours to fill.
        const quint64 available = quint64(volume.f_bavail) * quint64(volume.f_frsize);
        m_budget = available > m_keepFree ? available - m_keepFree : 0;
        m_sinceCheck = 0;
        m_haveBudget = true;
        if (m_reserved > m_budget)
            return refused(ENOSPC, item.display(),
                           QCoreApplication::translate("FdWalk", "Zu wenig freier Speicher auf dem Ziellaufwerk"));
    }
    m_budget -= m_reserved;
    m_sinceCheck += m_reserved;
    return {};
}

// Only the data of a sparse file is copied; its holes stay holes, so a file
// that costs its owner little costs the target no more.
Error DataCopier::copy(int in, int out, const struct stat &st, const Item &item)
{
    const off_t size = st.st_size;
    Error error;
    if (allocated(st) >= quint64(size)) {
        error = copyRange(in, out, 0, size, item);
    } else {
        off_t pos = 0;
        while (!error && pos < size) {
            const off_t data = ::lseek(in, pos, SEEK_DATA);
            if (data < 0 && errno == ENXIO)
                break; // only a hole is left
            if (data < 0 && errno != EINVAL && errno != ENOTSUP && errno != EOPNOTSUPP)
                return failErrno(item.display());
            if (data < 0) {
                // No hole finding here: zero blocks are data to the reader too.
                error = copyRange(in, out, pos, size - pos, item);
                break;
            }
            if (data >= size)
                break;
            const off_t hole = ::lseek(in, data, SEEK_HOLE);
            if (hole < 0)
                return failErrno(item.display());
            const off_t end = std::min(hole, size);
            error = copyRange(in, out, data, end - data, item);
            pos = end;
        }
        if (!error && ::ftruncate(out, size) != 0)
            return failErrno(item.display());
    }
    // More written than the source had allocated (another file system's
    // compression): that counts against the margin as well.
    if (m_written > m_reserved) {
        const quint64 more = m_written - m_reserved;
        m_budget -= qMin(m_budget, more);
        m_sinceCheck += more;
    }
    return error;
}

Error DataCopier::copyRange(int in, int out, off_t offset, off_t length, const Item &item)
{
    while (length > 0) {
#ifdef __linux__
        if (m_rangeCopy) {
            loff_t inOffset = offset;
            loff_t outOffset = offset;
            const size_t chunk = size_t(std::min<off_t>(length, off_t(1) << 30));
            const ssize_t n = ::copy_file_range(in, &inOffset, out, &outOffset, chunk, 0);
            if (n > 0) {
                offset += n;
                length -= n;
                m_written += quint64(n);
                continue;
            }
            if (n == 0)
                return {}; // the source is shorter than it was
            if (errno == EINTR)
                continue;
            if (!rangeCopyUnsupported(errno))
                return failErrno(item.display());
            m_rangeCopy = false;
        }
#endif
        if (m_buffer.empty())
            m_buffer.resize(kBufferSize);
        const ssize_t n = ::pread(in, m_buffer.data(), size_t(std::min<off_t>(length, off_t(m_buffer.size()))), offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return failErrno(item.display());
        if (n == 0)
            return {};
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::pwrite(out, m_buffer.data() + done, size_t(n - done), offset + done);
            if (w < 0 && errno == EINTR)
                continue;
            if (w < 0)
                return failErrno(item.display());
            done += w;
        }
        offset += n;
        length -= n;
        m_written += quint64(n);
    }
    return {};
}

} // namespace FdWalk::Detail
