/*
 * Decides whether the bundle at a path is the expected application and can run on this Mac,
 * without changing anything. The checks go from the property list over the executable, processor
 * and system version to the signature, which is checked last and only on request. The first one
 * that fails ends the run with a translated phrase naming the reason; no value means that none
 * failed.
 */
#include "UpdateSafety.h"

#include "Paths.h"
#include "PropertyList.h"
#include "Shell.h"
#include "SystemInfo.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace UpdateSafety {

namespace {

constexpr double kSignatureTimeout = 900;

} // namespace

// Returns the tool's result unjudged; problem() decides what a status other than 0 means.
Shell::Result verifySignature(const QString &bundle)
{
    return Shell::run(QStringLiteral("/usr/bin/codesign"),
                      {QStringLiteral("--verify"), QStringLiteral("--deep"), QStringLiteral("--strict"), bundle},
                      kSignatureTimeout);
}

std::optional<QString> problem(const QString &bundle, const QString &bundleID, bool checkSignature)
{
    return problem(bundle, bundleID, checkSignature, SystemInfo::isAppleSilicon());
}

// Takes the processor type as an argument, so the answer for either kind of Mac can be asked for
// on any machine.
std::optional<QString> problem(const QString &bundle, const QString &bundleID, bool checkSignature,
                               bool appleSilicon)
{
    const std::optional<QVariantMap> info = PropertyList::readDictionary(bundle + QStringLiteral("/Contents/Info.plist"));
    // exists() follows links and is false for a dangling one, so the link itself is tested too:
    // something lies there, and the app counts as incomplete, not missing.
    if (!info)
        return QFileInfo::exists(bundle) || QFileInfo(bundle).isSymLink() ? QCoreApplication::translate("UpdateSafety", "die App ist unvollständig")
                                                                          : QCoreApplication::translate("UpdateSafety", "die App fehlt");
    const QVariant id = info->value(QStringLiteral("CFBundleIdentifier"));
    if (id.typeId() != QMetaType::QString || id.toString() != bundleID)
        return QCoreApplication::translate("UpdateSafety", "an ihrer Stelle liegt eine andere App");
    const QVariant exe = info->value(QStringLiteral("CFBundleExecutable"));
    if (exe.typeId() != QMetaType::QString)
        return QCoreApplication::translate("UpdateSafety", "die Programmdatei fehlt");
    const QFileInfo executable(bundle + QStringLiteral("/Contents/MacOS/") + exe.toString());
    // An empty executable name leads to the MacOS folder itself, which isFile() turns down.
    if (!executable.isFile() || !executable.isExecutable())
        return QCoreApplication::translate("UpdateSafety", "die Programmdatei fehlt");

    const QSet<QString> archs = SystemInfo::architectures(executable.filePath());
    if (archs.isEmpty())
        return QCoreApplication::translate("UpdateSafety", "die Programmdatei ist beschädigt");
    // Apple silicon takes arm64, or x86_64 alone when Rosetta is installed; an Intel Mac needs
    // x86_64, so an arm64-only program fails there.
    const bool runs = archs.contains(appleSilicon ? QStringLiteral("arm64") : QStringLiteral("x86_64"))
        || (appleSilicon && archs.contains(QStringLiteral("x86_64"))
            && QFileInfo::exists(Paths::system(QStringLiteral("/Library/Apple/usr/share/rosetta/rosetta"))));
    if (!runs)
        return QCoreApplication::translate("UpdateSafety", "die Programmdatei läuft nicht auf diesem Mac (%1)").arg(SystemInfo::processorName(appleSilicon));

    const QVariant minimum = info->value(QStringLiteral("LSMinimumSystemVersion"));
    // A minimum that is absent or cannot be parsed sets no limit. With "14.2", macOS 14.1 is
    // refused and 14.2 passes.
    if (minimum.typeId() == QMetaType::QString) {
        const std::optional<VersionNumber> needed = VersionNumber::parse(minimum.toString());
        if (needed && SystemInfo::macOSVersion() < *needed)
            return QCoreApplication::translate("UpdateSafety", "sie braucht macOS %1 oder neuer").arg(needed->description());
    }

    if (checkSignature) {
        // A tool that is missing or timed out is an invalid signature, never a pass.
        const Shell::Result r = verifySignature(bundle);
        // An app without any signature is let through, recognised by codesign's own wording in the
        // error output; every other nonzero status is a problem.
        if (r.status != 0 && !r.error.contains(QLatin1String("not signed at all")))
            return QCoreApplication::translate("UpdateSafety", "die Code-Signatur ist ungültig – Dateien fehlen oder wurden verändert");
    }
    return std::nullopt;
}

} // namespace UpdateSafety
