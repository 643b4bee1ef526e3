#pragma once

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QTimeZone>

#include <optional>

// Single readings of the machine: memory, the startup volume and the local
// Time Machine snapshots. Stateless; every call asks afresh. The readers are
// safe on any thread; LocalSnapshot::list() and the Spotlight state run a tool
// and belong on a background thread.

// How physical memory is used, from /proc/meminfo, with the pressure level
// from /proc/pressure/memory. All sizes in bytes.
struct MemoryStats
{
    Q_GADGET
    Q_PROPERTY(qint64 total MEMBER total)
    Q_PROPERTY(qint64 app MEMBER app)
    Q_PROPERTY(qint64 wired MEMBER wired)
    Q_PROPERTY(qint64 compressed MEMBER compressed)
    Q_PROPERTY(qint64 cached MEMBER cached)
    Q_PROPERTY(qint64 free MEMBER free)
    Q_PROPERTY(Pressure pressure MEMBER pressure)
    Q_PROPERTY(QString pressureLabel READ pressureLabel)

public:
    enum class Pressure { normal, warning, critical };
    Q_ENUM(Pressure)

    qint64 total = 0;
    qint64 app = 0;        // anonymous pages
    qint64 wired = 0;      // unevictable and unreclaimable kernel memory
    qint64 compressed = 0; // the compressed store (zswap)
    qint64 cached = 0;     // file pages and reclaimable slab
    qint64 free = 0;       // the rest of total, never negative
    Pressure pressure = Pressure::normal;

    bool operator==(const MemoryStats &) const = default;

    QString pressureLabel() const { return label(pressure); }
    static QString label(Pressure pressure);

    // One reading below `procRoot` ("/proc" unless a test set another);
    // nullopt when meminfo cannot be read or has no total.
    static std::optional<MemoryStats> current();
    static std::optional<MemoryStats> read(const QString &procRoot);
    // The pure part: meminfo text and the pressure file's text (empty when
    // unreadable).
    static std::optional<MemoryStats> parse(const QByteArray &meminfo, const std::optional<QByteArray> &pressure);

    // The macOS-style level: full avg10 >= 10 gives 4, some avg10 >= 10 gives
    // 2, else 1; unreadable gives 0.
    static int pressureLevel(const std::optional<QByteArray> &pressureFile);
    static Pressure pressureFor(int level);

    static void setProcRoot(const QString &root); // empty restores "/proc"
    static QString procRoot();
};

// Capacity of the startup volume (the system root) in bytes.
struct DiskStats
{
    Q_GADGET
    Q_PROPERTY(qint64 total MEMBER total)
    Q_PROPERTY(qint64 available MEMBER available)
    Q_PROPERTY(qint64 availableIncludingPurgeable MEMBER availableIncludingPurgeable)

public:
    qint64 total = 0;
    qint64 available = 0;
    // Never below `available`. Linux has no purgeable space, so the capacity
    // for important usage is the available space.
    qint64 availableIncludingPurgeable = 0;

    bool operator==(const DiskStats &) const = default;

    // statvfs of Paths::systemRoot(); nullopt when it fails. A system root of
    // its own (the demo, a test) lies on a disk that everything else writes
    // to as well: its volume is what its stand-in "/bin/df" reports, where
    // the root holds one. Blocks while that runs: off the GUI thread.
    static std::optional<DiskStats> current();
    // The figures of "df -k" output (the last line's blocks and available
    // columns, in KiB, and a stand-in's "Purgeable" column where its header
    // names one); nullopt when it holds none.
    static std::optional<DiskStats> fromDf(const QString &output);
    // Any missing capacity makes the whole reading absent.
    static std::optional<DiskStats> from(std::optional<qint64> total, std::optional<qint64> available,
                                         std::optional<qint64> importantUsage);
};

// One local Time Machine snapshot of the startup volume.
struct LocalSnapshot
{
    QString name;
    std::optional<QDateTime> date;

    bool operator==(const LocalSnapshot &) const = default;

    // "/usr/bin/tmutil listlocalsnapshots /"; empty when there are none, the
    // tool fails or is missing (as on Linux).
    static QList<LocalSnapshot> list();
    // The tool's output read in `zone` (the Mac's own time zone by default).
    static QList<LocalSnapshot> parse(const QString &output, const QTimeZone &zone = QTimeZone::systemTimeZone());
};

namespace Spotlight {
// "Indizierung aktiviert" / "Indizierung ausgeschaltet" from "mdutil -s /",
// nullopt when unknown (tool failed, missing or said neither).
std::optional<QString> status();
std::optional<QString> statusFrom(int exitStatus, const QString &output);
} // namespace Spotlight

Q_DECLARE_METATYPE(MemoryStats)
Q_DECLARE_METATYPE(DiskStats)
