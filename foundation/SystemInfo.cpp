/*
 * Answers what machine and macOS version the app runs on, and whether a given executable can run
 * there. Chip and version are read once per process and then served from function-local statics,
 * whose initialisation is thread-safe. The version comes from a property list under Paths::system,
 * with a platform fallback. runProblem compares an executable's normalised architecture names with
 * the chip and returns a message to show, or nothing when there is no objection.
 */
#include "SystemInfo.h"

#include "Defaults.h"
#include "MachO.h"
#include "Paths.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QOperatingSystemVersion>
#include <QVariantMap>

#ifdef Q_OS_MACOS
#include <sys/sysctl.h>
#else
#include <sys/utsname.h>
#endif

namespace {

bool readAppleSilicon()
{
#ifdef Q_OS_MACOS
    int value = 0;
    size_t size = sizeof(value);
    // The call fails where the kernel does not know this name, which counts as no.
    return sysctlbyname("hw.optional.arm64", &value, &size, nullptr, 0) == 0 && value == 1;
#else
    // No sysctl here: the kernel's machine name says whether this is a 64-bit Arm.
    utsname u{};
    if (uname(&u) != 0)
        return false;
    const QByteArray machine(u.machine);
    return machine == "aarch64" || machine == "arm64";
#endif
}

VersionNumber readRunningVersion()
{
    if (auto v = SystemInfo::readSystemVersion(Paths::system(QStringLiteral("/System/Library/CoreServices/SystemVersion.plist"))))
        return *v;
#ifdef Q_OS_MACOS
    const QOperatingSystemVersion os = QOperatingSystemVersion::current();
    // An unspecified component is reported as -1; raising it to 0 keeps the text parseable, so 14,
    // -1, -1 becomes 14.0.0.
    const QString text = QStringLiteral("%1.%2.%3").arg(qMax(0, os.majorVersion())).arg(qMax(0, os.minorVersion())).arg(qMax(0, os.microVersion()));
#else
    // Not a Mac and no system tree that says otherwise: no macOS version at all.
    const QString text = QStringLiteral("0.0.0");
#endif
    // Dereferenced unchecked: this relies on parse accepting three non-negative numbers joined by
    // dots.
    return *VersionNumber::parse(text);
}

} // namespace

namespace SystemInfo {

bool isAppleSilicon()
{
    static const bool value = readAppleSilicon();
    return value;
}

VersionNumber macOSVersion()
{
    // A version file changed while the app runs is not noticed until the next start.
    static const VersionNumber value = readRunningVersion();
    return value;
}

QString processorName(bool appleSilicon)
{
    return appleSilicon ? QCoreApplication::translate("SystemInfo", "Apple-Chip")
                        : QCoreApplication::translate("SystemInfo", "Intel-Prozessor");
}

QString processorName() { return processorName(isAppleSilicon()); }

// Only the major number counts: 15.3.1 gives "sequoia". Majors without a case, such as 10 or the
// fallback's 0, have no name.
std::optional<QString> codename(const VersionNumber &version)
{
    if (version.parts.isEmpty())
        return std::nullopt;
    switch (version.parts.first()) {
    case 11: return QStringLiteral("big_sur");
    case 12: return QStringLiteral("monterey");
    case 13: return QStringLiteral("ventura");
    case 14: return QStringLiteral("sonoma");
    case 15: return QStringLiteral("sequoia");
    case 26: return QStringLiteral("tahoe");
    case 27: return QStringLiteral("golden_gate");
    default: return std::nullopt;
    }
}

std::optional<QString> macOSCodename() { return codename(macOSVersion()); }

std::optional<VersionNumber> readSystemVersion(const QString &plistPath)
{
    QFile file(plistPath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QVariant root;
    // At most 1 MiB is read, which bounds the memory a wrong file can take.
    if (!Defaults::decodePlist(file.read(1 << 20), &root) || root.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariant product = root.toMap().value(QStringLiteral("ProductVersion"));
    // The version must be stored as a string; a numeric value is refused, not converted.
    if (product.typeId() != QMetaType::QString)
        return std::nullopt;
    const std::optional<VersionNumber> parsed = VersionNumber::parse(product.toString());
    if (!parsed)
        return std::nullopt;
    // Written as major.minor.patch, the way the process information reports it.
    auto part = [&](int i) { return i < parsed->parts.size() ? parsed->parts.at(i) : 0; };
    return VersionNumber::parse(QStringLiteral("%1.%2.%3").arg(part(0)).arg(part(1)).arg(part(2)));
}

QSet<QString> architectures(const QString &executable)
{
    QSet<QString> result;
    for (const QString &name : MachO::architectureNames(executable)) {
        // Variants are folded into their base name, arm64e into arm64 and x86_64h into x86_64, so
        // that callers can test for the two plain names.
        if (name.startsWith(QLatin1String("arm64")))
            result.insert(QStringLiteral("arm64"));
        else if (name.startsWith(QLatin1String("x86_64")))
            result.insert(QStringLiteral("x86_64"));
        else
            result.insert(name);
    }
    return result;
}

// Native code settles the matter first. The chip is a parameter, so the verdict and the name in
// the last message follow the caller's value, not the running machine.
std::optional<QString> runProblem(const QString &executable, const std::optional<QString> &previous, bool appleSilicon)
{
    const QSet<QString> archs = architectures(executable);
    const QString native = appleSilicon ? QStringLiteral("arm64") : QStringLiteral("x86_64");
    if (archs.contains(native))
        return std::nullopt;
    if (appleSilicon && archs.contains(QStringLiteral("x86_64"))) {
        // Without a previous executable the set is empty and the step-back test cannot apply.
        const QSet<QString> before = previous ? architectures(*previous) : QSet<QString>();
        // Tested before Rosetta, so replacing an arm64 version with an x86_64-only one is refused
        // even where Rosetta is installed. If the previous version was x86_64-only too, only
        // Rosetta's presence decides.
        if (before.contains(QStringLiteral("arm64")))
            return QCoreApplication::translate("SystemInfo", "Das Update enthält nur Intel-Code, die bisherige Version lief direkt auf dem Apple-Chip – das wäre ein Rückschritt.");
        if (QFileInfo::exists(Paths::system(QStringLiteral("/Library/Apple/usr/share/rosetta/rosetta"))))
            return std::nullopt;
        return QCoreApplication::translate("SystemInfo", "Das Update braucht Rosetta, das auf diesem Mac nicht installiert ist.");
    }
    // Reached by arm64-only code on an Intel Mac, by other architectures, and when no architecture
    // names were found.
    return QCoreApplication::translate("SystemInfo", "Das Update enthält keinen Code für diesen Mac (%1).").arg(processorName(appleSilicon));
}

std::optional<QString> runProblem(const QString &executable, const std::optional<QString> &previous)
{
    return runProblem(executable, previous, isAppleSilicon());
}

} // namespace SystemInfo
