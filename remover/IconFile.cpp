/*
 * Reads an image from disk, giving a null image for an empty path, a file that cannot be read, or
 * data Qt cannot decode.
 */
#include "IconFile.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace IconFile {

QImage load(const QString &path)
{
    if (path.isEmpty())
        return {};
    // Non-blocking open: opening a FIFO for reading would wait for a writer.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return {};
    struct stat st {};
    QByteArray data;
    // Asked of the open descriptor, so the file checked is the one read; the size limit holds
    // before memory is reserved.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && st.st_size <= maxBytes) {
        data.resize(qsizetype(st.st_size));
        qsizetype got = 0;
        while (got < data.size()) {
            const ssize_t n = ::read(fd, data.data() + got, size_t(data.size() - got));
            if (n <= 0)
                break;
            got += n;
        }
        // A file that shrank meanwhile leaves fewer bytes.
        data.truncate(got);
    }
    ::close(fd);
    QImage image;
    if (!data.isEmpty())
        image.loadFromData(data);
    return image;
}

} // namespace IconFile
