/*
 * Finds the team name in a Mach-O file by walking its nested structures: an optional fat header, a
 * slice's load commands, the signature's super blob and the code directory inside it. Both public
 * functions only supply a ReadAt callback, one over bytes in memory and one over an open
 * descriptor, and the same parsing runs on either. Offsets found in one structure lead to the
 * next, and a failed read ends in no result. Fat headers and signature blobs are read as
 * big-endian, slices as little-endian.
 */
#include "CodeSignature.h"

#include <QFile>
#include <QtEndian>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

namespace CodeSignature {

namespace {

constexpr quint32 kMagic32 = 0xfeedface;
constexpr quint32 kMagic64 = 0xfeedfacf;
constexpr quint32 kFatMagic = 0xcafebabe;
constexpr quint32 kFatMagic64 = 0xcafebabf;
constexpr quint32 kLoadCodeSignature = 0x1d;
constexpr quint32 kSuperBlobMagic = 0xfade0cc0;
constexpr quint32 kCodeDirectoryMagic = 0xfade0c02;
constexpr quint32 kCodeDirectorySlot = 0;
constexpr quint32 kTeamFieldVersion = 0x20200;
// The file itself states how large its signature is, so the size is held to 16 MiB before a buffer
// is made for it.
constexpr qint64 kMaxSignature = 16 << 20;
constexpr quint32 kMaxFatSlices = 64;

// Random access to the file or to bytes in memory; false past the end.
using ReadAt = std::function<bool(qint64 offset, qint64 size, QByteArray *out)>;

// Does no bounds check: the caller makes sure that four bytes exist at `at`.
quint32 be32(const QByteArray &b, qint64 at) { return qFromBigEndian<quint32>(b.constData() + at); }

// The blob starts with a 12-byte header, followed by 8-byte index entries of slot type and offset.
// The first entry of the code directory slot decides; a failure inside it ends the search.
std::optional<QString> fromSignature(const QByteArray &sig)
{
    if (sig.size() < 12 || be32(sig, 0) != kSuperBlobMagic)
        return std::nullopt;
    const quint32 count = be32(sig, 8);
    for (quint32 i = 0; i < count; ++i) {
        const qint64 index = 12 + qint64(i) * 8;
        if (index + 8 > sig.size())
            return std::nullopt;
        if (be32(sig, index) != kCodeDirectorySlot)
            continue;
        const qint64 cd = be32(sig, index + 4);
        // The team offset occupies bytes 48 to 51 of the directory, so 52 bytes must be there
        // before the fixed-position reads below.
        if (cd + 52 > sig.size() || be32(sig, cd) != kCodeDirectoryMagic)
            return std::nullopt;
        const qint64 cdLength = be32(sig, cd + 4);
        if (be32(sig, cd + 8) < kTeamFieldVersion)
            return std::nullopt; // older signatures carry no team field
        const qint64 teamOffset = be32(sig, cd + 48);
        if (teamOffset == 0)
            return std::nullopt;
        // The team offset counts from the code directory, not from the blob: a directory at 100
        // with a team offset of 90 puts the text at 190.
        const qint64 start = cd + teamOffset;
        const qint64 end = std::min<qint64>(sig.size(), cd + cdLength);
        if (start >= end)
            return std::nullopt;
        // The text must end with a NUL inside the directory; an empty or unterminated name counts
        // as no team.
        const qint64 nul = sig.indexOf('\0', start);
        if (nul < 0 || nul >= end || nul == start)
            return std::nullopt;
        return QString::fromUtf8(sig.constData() + start, nul - start);
    }
    return std::nullopt;
}

std::optional<QString> fromSlice(const ReadAt &read, qint64 base)
{
    QByteArray header;
    if (!read(base, 28, &header))
        return std::nullopt;
    const quint32 magic = qFromLittleEndian<quint32>(header.constData());
    if (magic != kMagic32 && magic != kMagic64)
        return std::nullopt; // big-endian slices are long gone from macOS
    const quint32 ncmds = qFromLittleEndian<quint32>(header.constData() + 16);
    const quint32 sizeofcmds = qFromLittleEndian<quint32>(header.constData() + 20);
    // The fields read above lie in the first 28 bytes of both header forms, but the 64-bit header
    // is four bytes longer, which moves the first command.
    const qint64 first = base + (magic == kMagic64 ? 32 : 28);
    if (sizeofcmds > (8u << 20))
        return std::nullopt;
    QByteArray cmds;
    if (!read(first, sizeofcmds, &cmds))
        return std::nullopt;
    qint64 at = 0;
    for (quint32 i = 0; i < ncmds && at + 8 <= cmds.size(); ++i) {
        const quint32 cmd = qFromLittleEndian<quint32>(cmds.constData() + at);
        const quint32 size = qFromLittleEndian<quint32>(cmds.constData() + at + 4);
        // A command cannot be smaller than its own type and size fields, and a size of zero would
        // leave `at` standing still.
        if (size < 8 || at + size > cmds.size())
            return std::nullopt;
        if (cmd == kLoadCodeSignature && size >= 16) {
            const quint32 dataoff = qFromLittleEndian<quint32>(cmds.constData() + at + 8);
            const quint32 datasize = qFromLittleEndian<quint32>(cmds.constData() + at + 12);
            if (datasize > kMaxSignature)
                return std::nullopt;
            QByteArray sig;
            // The signature's offset is relative to the slice, so `base` has to be added for
            // slices of a fat file.
            if (!read(base + dataoff, datasize, &sig))
                return std::nullopt;
            return fromSignature(sig);
        }
        at += size;
    }
    return std::nullopt;
}

std::optional<QString> fromFile(const ReadAt &read)
{
    QByteArray head;
    if (!read(0, 8, &head))
        return std::nullopt;
    const quint32 magic = qFromBigEndian<quint32>(head.constData());
    if (magic != kFatMagic && magic != kFatMagic64)
        return fromSlice(read, 0);
    const quint32 count = qFromBigEndian<quint32>(head.constData() + 4);
    const qint64 entrySize = magic == kFatMagic64 ? 32 : 20;
    for (quint32 i = 0; i < std::min(count, kMaxFatSlices); ++i) {
        QByteArray entry;
        if (!read(8 + i * entrySize, entrySize, &entry))
            return std::nullopt;
        const qint64 offset = magic == kFatMagic64 ? qint64(qFromBigEndian<quint64>(entry.constData() + 8))
                                                   : qint64(qFromBigEndian<quint32>(entry.constData() + 8));
        // A slice without a team does not end the search; the first slice that names one wins.
        if (auto team = fromSlice(read, offset))
            return team;
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> teamIdentifier(const QByteArray &file)
{
    return fromFile([&](qint64 offset, qint64 size, QByteArray *out) {
        if (offset < 0 || size < 0 || offset + size > file.size())
            return false;
        *out = file.mid(offset, size);
        return true;
    });
}

std::optional<QString> teamIdentifier(const QString &executablePath)
{
    // Only a regular file is read: a FIFO in its place must not hang a scan.
    const int fd = ::open(QFile::encodeName(executablePath).constData(),
                          O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return std::nullopt;
    struct stat st{};
    // Asked of the open descriptor rather than the path, so the answer concerns the very file that
    // is read below.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    const qint64 fileSize = st.st_size;
    auto result = fromFile([&](qint64 offset, qint64 size, QByteArray *out) {
        if (offset < 0 || size < 0 || offset + size > fileSize)
            return false;
        out->resize(size);
        qint64 done = 0;
        // pread may deliver less than asked, so it is repeated. Zero bytes here mean that the file
        // became shorter after fstat.
        while (done < size) {
            const ssize_t n = ::pread(fd, out->data() + done, size_t(size - done), offset + done);
            if (n <= 0)
                return false;
            done += n;
        }
        return true;
    });
    ::close(fd);
    return result;
}

} // namespace CodeSignature
