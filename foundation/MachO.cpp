/*
 * Finds the processor slices of an executable by reading just the header fields it needs. Both
 * slices() overloads wrap their source, memory or file, in a bounds-checked Reader and hand it to
 * readSlices(), which takes the thin or the fat route by the magic number. In a fat file each
 * table entry is checked against the bytes it points to before it is accepted. One failed check
 * discards the whole result, so callers get the complete list or an empty one.
 */
#include "MachO.h"

#include <QFile>

#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The magic is read as big-endian, so a match as it stands means a big-endian file and a match
// after swap32() a little-endian one: the bytes cf fa ed fe read as 0xcffaedfe, swapped
// 0xfeedfacf, thus 64 bit and little-endian.
constexpr quint32 kMagic32 = 0xfeedface;
constexpr quint32 kMagic64 = 0xfeedfacf;
constexpr quint32 kFatMagic32 = 0xcafebabe;
constexpr quint32 kFatMagic64 = 0xcafebabf;

// Flags or-ed into the base processor number: 12 | 0x01000000 gives 0x0100000c, the arm64 type.
constexpr quint32 kAbi64 = 0x01000000;
constexpr quint32 kAbi64_32 = 0x02000000;
constexpr quint32 kSubtypeMask = 0xff000000;

constexpr quint32 kCpuX86 = 7;
constexpr quint32 kCpuArm = 12;
constexpr quint32 kCpuPowerPC = 18;

// Java class files share the fat magic; real universal files hold a handful of slices.
constexpr quint32 kMaxFatSlices = 64;

quint32 swap32(quint32 v)
{
    return ((v & 0xff) << 24) | ((v & 0xff00) << 8) | ((v >> 8) & 0xff00) | (v >> 24);
}

// Random access to the file's bytes without reading the whole executable.
using Reader = std::function<bool(qint64 offset, qint64 length, QByteArray *out)>;

// Builds the value from single bytes, so the result does not depend on the byte order of the
// machine running this. `out` is left untouched when the read fails.
bool readU32(const Reader &read, qint64 offset, bool bigEndian, quint32 *out)
{
    QByteArray b;
    if (!read(offset, 4, &b))
        return false;
    const auto *p = reinterpret_cast<const uchar *>(b.constData());
    *out = bigEndian ? (quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3])
                     : (quint32(p[3]) << 24 | quint32(p[2]) << 16 | quint32(p[1]) << 8 | p[0]);
    return true;
}

bool readU64(const Reader &read, qint64 offset, bool bigEndian, quint64 *out)
{
    quint32 a = 0, b = 0;
    if (!readU32(read, offset, bigEndian, &a) || !readU32(read, offset + 4, bigEndian, &b))
        return false;
    *out = bigEndian ? (quint64(a) << 32 | b) : (quint64(b) << 32 | a);
    return true;
}

// A thin header at `offset` whose load commands fit before `limit`.
bool readThin(const Reader &read, qint64 offset, qint64 limit, MachO::Slice *out)
{
    quint32 magic = 0;
    if (!readU32(read, offset, true, &magic))
        return false;
    bool bigEndian;
    bool is64;
    if (magic == kMagic32 || magic == kMagic64) {
        bigEndian = true;
        is64 = magic == kMagic64;
    } else if (swap32(magic) == kMagic32 || swap32(magic) == kMagic64) {
        bigEndian = false;
        is64 = swap32(magic) == kMagic64;
    } else {
        return false;
    }
    // The fields read here lie at the same offsets in both header sizes; just the place where the
    // load commands start differs.
    const qint64 headerSize = is64 ? 32 : 28;
    quint32 cpuType = 0, cpuSubtype = 0, sizeOfCommands = 0;
    if (!readU32(read, offset + 4, bigEndian, &cpuType) || !readU32(read, offset + 8, bigEndian, &cpuSubtype)
        || !readU32(read, offset + 20, bigEndian, &sizeOfCommands))
        return false;
    // Summed in 64 bits, since a 32-bit sum could wrap for a huge command size and slip under the
    // limit.
    if (offset + headerSize + qint64(sizeOfCommands) > limit)
        return false; // cut short
    out->cpuType = cpuType;
    out->cpuSubtype = cpuSubtype & ~kSubtypeMask;
    return true;
}

QList<MachO::Slice> readSlices(const Reader &read, qint64 fileSize)
{
    quint32 magic = 0;
    if (!readU32(read, 0, true, &magic))
        return {};

    const bool fat32 = magic == kFatMagic32 || swap32(magic) == kFatMagic32;
    const bool fat64 = magic == kFatMagic64 || swap32(magic) == kFatMagic64;
    if (!fat32 && !fat64) {
        MachO::Slice s;
        if (!readThin(read, 0, fileSize, &s))
            return {};
        return {s};
    }

    const bool bigEndian = magic == kFatMagic32 || magic == kFatMagic64;
    quint32 count = 0;
    if (!readU32(read, 4, bigEndian, &count) || count == 0 || count > kMaxFatSlices)
        return {};
    // Eight bytes of magic and count precede the table, so two 20-byte entries end at 8 + 2 * 20 =
    // 48, and no slice may start before that.
    const qint64 entrySize = fat64 ? 32 : 20;
    const qint64 tableEnd = 8 + qint64(count) * entrySize;
    if (tableEnd > fileSize)
        return {};

    QList<MachO::Slice> result;
    for (quint32 i = 0; i < count; ++i) {
        const qint64 entry = 8 + qint64(i) * entrySize;
        quint32 cpuType = 0, cpuSubtype = 0;
        quint64 offset = 0, size = 0;
        if (!readU32(read, entry, bigEndian, &cpuType) || !readU32(read, entry + 4, bigEndian, &cpuSubtype))
            return {};
        if (fat64) {
            if (!readU64(read, entry + 8, bigEndian, &offset) || !readU64(read, entry + 16, bigEndian, &size))
                return {};
        } else {
            quint32 o = 0, s = 0;
            if (!readU32(read, entry + 8, bigEndian, &o) || !readU32(read, entry + 12, bigEndian, &s))
                return {};
            offset = o;
            size = s;
        }
        // The order matters: offset is known not to exceed fileSize before the unsigned
        // subtraction, which would otherwise wrap to a huge value. The test also keeps the qint64
        // casts below in range.
        if (offset < quint64(tableEnd) || size == 0 || offset > quint64(fileSize) || size > quint64(fileSize) - offset)
            return {}; // slice outside the file: truncated or not a universal file at all
        // A slice must be what the table says it is (static-library slices are archives).
        MachO::Slice inner;
        if (readThin(read, qint64(offset), qint64(offset + size), &inner)) {
            // Just the processor type has to agree; the subtype is taken from the table and not
            // compared.
            if (inner.cpuType != cpuType)
                return {};
        } else {
            QByteArray head;
            if (!read(qint64(offset), 8, &head) || head != QByteArrayLiteral("!<arch>\n"))
                return {};
        }
        result.append(MachO::Slice{cpuType, cpuSubtype & ~kSubtypeMask});
    }
    return result;
}

} // namespace

namespace MachO {

QList<Slice> slices(const QByteArray &bytes)
{
    const Reader read = [&bytes](qint64 offset, qint64 length, QByteArray *out) {
        if (offset < 0 || length < 0 || offset + length > bytes.size())
            return false;
        *out = bytes.mid(offset, length);
        return true;
    };
    return readSlices(read, bytes.size());
}

QList<Slice> slices(const QString &path)
{
    // Regular files only: opening a FIFO or device that a downloaded archive
    // put in the executable's place would block or never end.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    struct stat st{};
    // Asked of the open descriptor rather than the path, so the file tested is the one read even
    // if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return {};
    }
    QFile file;
    // On success `file` owns the descriptor and closes it; on failure it is still ours to close.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {};
    }
    const qint64 size = file.size();
    const Reader read = [&file, size](qint64 offset, qint64 length, QByteArray *out) {
        if (offset < 0 || length < 0 || offset + length > size || !file.seek(offset))
            return false;
        *out = file.read(length);
        // A file that shrinks after its size was taken yields a short read, which counts as a
        // failure.
        return out->size() == length;
    };
    return readSlices(read, size);
}

QString architectureName(const Slice &s)
{
    // Expects a subtype already stripped of its capability bits: 0x80000002 would miss the
    // comparison with 2 and be named arm64 instead of arm64e.
    switch (s.cpuType) {
    case kCpuX86:
        return QStringLiteral("i386");
    case kCpuX86 | kAbi64:
        return s.cpuSubtype == 8 ? QStringLiteral("x86_64h") : QStringLiteral("x86_64");
    case kCpuArm | kAbi64:
        return s.cpuSubtype == 2 ? QStringLiteral("arm64e") : QStringLiteral("arm64");
    case kCpuArm | kAbi64_32:
        return QStringLiteral("arm64_32");
    case kCpuArm:
        switch (s.cpuSubtype) {
        case 6: return QStringLiteral("armv6");
        case 9: return QStringLiteral("armv7");
        case 11: return QStringLiteral("armv7s");
        case 12: return QStringLiteral("armv7k");
        default: return QStringLiteral("arm");
        }
    case kCpuPowerPC:
        return QStringLiteral("ppc");
    case kCpuPowerPC | kAbi64:
        return QStringLiteral("ppc64");
    default:
        return QStringLiteral("cputype%1").arg(s.cpuType);
    }
}

QStringList architectureNames(const QString &path)
{
    QStringList names;
    for (const Slice &s : slices(path))
        names << architectureName(s);
    return names;
}

} // namespace MachO
