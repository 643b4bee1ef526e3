#include "PropertyList.h"

#include "Defaults.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PropertyList {

QByteArray readRegularFile(const QString &path, qint64 maxBytes)
{
    // O_NONBLOCK: opening a FIFO must not wait for a writer; O_NOFOLLOW: a
    // link planted in place of the file must not make us read another one.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return {};
    struct stat st{};
    QFile f;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)
        || !f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {};
    }
    return f.read(maxBytes);
}

std::optional<QVariantMap> decodeDictionary(const QByteArray &bytes)
{
    QVariant root;
    if (bytes.isEmpty() || !Defaults::decodePlist(bytes, &root) || root.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return root.toMap();
}

std::optional<QVariantMap> readDictionary(const QString &path, qint64 maxBytes)
{
    return decodeDictionary(readRegularFile(path, maxBytes));
}

QString string(const QVariantMap &dict, const QString &key)
{
    const QVariant v = dict.value(key);
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

} // namespace PropertyList
