/*
 * Unpacks a zip or tar archive into an existing folder with libarchive. Entry by entry, the header
 * is read, checked for name, type and size, rewritten to a path below the target and given to the
 * disk writer, followed by the data blocks of regular files. The first error ends the run and is
 * returned as text, while none means success. Entries written before an error stay in the target,
 * so the caller must not take such a folder for complete. Reader, writer and thread locale are
 * released on every return.
 */
#include "Extraction.h"
#include "UpdateSafety.h"
#include "Verification.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>

#include <memory>

#include <langinfo.h>
#include <locale.h>
#include <strings.h>

namespace UpdateArchive {

namespace {

using Reader = std::unique_ptr<archive, decltype(&archive_read_free)>;
using Writer = std::unique_ptr<archive, decltype(&archive_write_free)>;

// The archive's own name must stay relative and
// below the target; the disk writer checks the same again (no "..", no
// writing through a link). No control characters: codesign echoes the paths
// it checks line by line.
bool isSafeName(const QString &name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || UpdateInstaller::hasControlCharacter(name))
        return false;
    // Whole parts are compared: "App.app/../x" is refused, while "a..b/c" passes.
    const QStringList parts = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return !parts.isEmpty() && !parts.contains(QStringLiteral(".."));
}

// The text belongs to the archive handle. It is copied into the QString before the handle is freed
// on return.
QString lastError(archive *a)
{
    const char *text = archive_error_string(a);
    return text ? QString::fromUtf8(text) : QStringLiteral("archive error");
}

// libarchive turns names into the locale's character set and back; in an
// ASCII locale (LC_ALL=C, a LANG the machine lacks) every name with an
// umlaut fails. Names here are UTF-8 as the Mac's are, so this thread works
// in a UTF-8 locale for as long as it unpacks.
class Utf8Names
{
public:
    Utf8Names()
    {
        // In a UTF-8 locale nothing is changed, and m_utf8 stays null, which tells the destructor
        // to do nothing.
        const char *set = nl_langinfo(CODESET);
        if (set && (::strcasecmp(set, "UTF-8") == 0 || ::strcasecmp(set, "utf8") == 0))
            return;
        // Takes the first locale the system knows, for character types only. If none exists,
        // unpacking goes on in the current one.
        for (const char *name : {"C.UTF-8", "C.utf8", "UTF-8", "en_US.UTF-8"})
            if ((m_utf8 = ::newlocale(LC_CTYPE_MASK, name, locale_t(nullptr))))
                break;
        if (m_utf8)
            m_before = ::uselocale(m_utf8);
    }
    ~Utf8Names()
    {
        // The old locale must be back before the new one is freed, as freeing a locale in use is
        // undefined.
        if (!m_utf8)
            return;
        ::uselocale(m_before);
        ::freelocale(m_utf8);
    }
    // A copy would free the same locale twice.
    Utf8Names(const Utf8Names &) = delete;
    Utf8Names &operator=(const Utf8Names &) = delete;

private:
    locale_t m_utf8 = locale_t(nullptr);
    locale_t m_before = locale_t(nullptr);
};

} // namespace

std::optional<QString> unpack(const QString &archivePath, bool isZip, const QString &target)
{
    // Declared first and so destroyed last, after reader and writer are done with names.
    const Utf8Names utf8;
    // Empty when the target does not exist. Links in the path are resolved because the writer
    // refuses to go through any, and /tmp on a Mac is one.
    const QString base = QFileInfo(target).canonicalFilePath();
    if (base.isEmpty())
        return QStringLiteral("no target");
    Reader in(archive_read_new(), archive_read_free);
    if (isZip) {
        archive_read_support_format_zip(in.get());
    } else {
        archive_read_support_format_tar(in.get());
        archive_read_support_format_gnutar(in.get());
        archive_read_support_filter_gzip(in.get());
        archive_read_support_filter_bzip2(in.get());
        archive_read_support_filter_xz(in.get());
        archive_read_support_filter_none(in.get());
    }
    if (archive_read_open_filename(in.get(), QFile::encodeName(archivePath).constData(), 1 << 20) != ARCHIVE_OK)
        return lastError(in.get());

    Writer out(archive_write_disk_new(), archive_write_free);
    archive_write_disk_set_options(out.get(), ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_SECURE_SYMLINKS
                                                   | ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_TIME);

    const std::optional<qint64> freeAtStart = UpdateSafety::freeSpace(base);
    qint64 written = 0;
    // Keeps the reserve free, counting from the space at the start. With 10 GB free and 4 GB
    // written, 1 GB more fits only if the reserve is at most 5 GB. If the free space is unknown,
    // there is no limit.
    auto roomFor = [&](qint64 more) {
        return !freeAtStart || *freeAtStart - written - more >= UpdateSafety::reserveBytes;
    };

    archive_entry *entry = nullptr;
    for (;;) {
        const int rc = archive_read_next_header(in.get(), &entry);
        if (rc == ARCHIVE_EOF)
            break;
        if (rc != ARCHIVE_OK)
            return lastError(in.get());
        const QString name = QString::fromUtf8(archive_entry_pathname_utf8(entry) ? archive_entry_pathname_utf8(entry)
                                                                                   : archive_entry_pathname(entry));
        const mode_t type = archive_entry_filetype(entry);
        // Hard links are refused along with devices, pipes and sockets; only files, folders and
        // symbolic links pass.
        if (!isSafeName(name) || archive_entry_hardlink(entry)
            || (type != AE_IFREG && type != AE_IFDIR && type != AE_IFLNK))
            return QStringLiteral("refused entry: ") + name;
        if (!roomFor(archive_entry_size(entry)))
            return QStringLiteral("not enough space");
        archive_entry_set_pathname_utf8(entry, QFile::encodeName(base + QLatin1Char('/') + name).constData());
        // No set-id bits from a download; the owner is always the user's.
        archive_entry_set_perm(entry, archive_entry_perm(entry) & 01777);
        if (archive_write_header(out.get(), entry) != ARCHIVE_OK)
            return lastError(out.get());
        if (type == AE_IFREG) {
            const void *buffer = nullptr;
            size_t size = 0;
            la_int64_t offset = 0;
            for (;;) {
                const int r = archive_read_data_block(in.get(), &buffer, &size, &offset);
                if (r == ARCHIVE_EOF)
                    break;
                if (r != ARCHIVE_OK)
                    return lastError(in.get());
                // Checked again for each block, since the size in the header can be missing or too
                // small.
                if (!roomFor(qint64(size)))
                    return QStringLiteral("not enough space");
                if (archive_write_data_block(out.get(), buffer, size, offset) != ARCHIVE_OK)
                    return lastError(out.get());
                written += qint64(size);
            }
        }
        if (archive_write_finish_entry(out.get()) != ARCHIVE_OK)
            return lastError(out.get());
    }
    // Folder permissions and times are applied only on closing, so errors in them first show here.
    if (archive_write_close(out.get()) != ARCHIVE_OK)
        return lastError(out.get());
    return std::nullopt;
}

} // namespace UpdateArchive
