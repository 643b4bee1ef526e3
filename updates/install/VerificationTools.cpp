#include "Verification.h"

#include "PropertyList.h"
#include "Shell.h"
#include "SystemInfo.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>

namespace UpdateInstaller {

namespace {

InstallError rejected(const QString &text) { return {text, true}; }
InstallError failed(const QString &text) { return {text, false}; }
QString controlNameText() { return QCoreApplication::translate("UpdateInstaller", "Das Update enthält einen Namen mit Steuerzeichen – abgebrochen."); }

const QString kPkgutil = QStringLiteral("/usr/sbin/pkgutil");
const QString kCodesign = QStringLiteral("/usr/bin/codesign");
const QString kSpctl = QStringLiteral("/usr/sbin/spctl");
constexpr double kPkgutilTimeout = 120;
constexpr double kVerifyTimeout = 300;
constexpr double kDetailsTimeout = 60;
constexpr double kGatekeeperTimeout = 300;

QStringList nonEmptyLines(const QString &text)
{
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString trimSpacesAndTabs(QString line)
{
    qsizetype start = 0;
    qsizetype end = line.size();
    while (start < end && (line[start] == u' ' || line[start] == u'\t'))
        ++start;
    while (end > start && (line[end - 1] == u' ' || line[end - 1] == u'\t'))
        --end;
    return line.mid(start, end - start);
}

// The lines of pkgutil's certificate chain: the ones after "Certificate
// Chain:". What comes before (the package's name) is the publisher's text.
QStringList chainLines(const QStringList &lines)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (trimSpacesAndTabs(lines.at(i)) == QLatin1String("Certificate Chain:"))
            return lines.mid(i + 1);
    }
    return {};
}

// The signer named in the message: the first "Developer ID Installer" line
// of the chain, or one with "Apple" and "1.", without its "1. ".
std::optional<QString> signerLine(const QStringList &lines)
{
    for (const QString &line : chainLines(lines)) {
        if (line.contains(QLatin1String("Developer ID Installer"))
            || (line.contains(QLatin1String("Apple")) && line.contains(QLatin1String("1."))))
            return trimSpacesAndTabs(line).remove(QStringLiteral("1. "));
    }
    return std::nullopt;
}

// The leaf certificate is entry "1." of the chain; its team is the last
// parenthesised word of its line. Only pkgutil's own chain counts: the first
// "1. " line after "Certificate Chain:" (the package's name is printed
// before it). A team named anywhere else proves nothing.
bool leafBelongsTo(const QStringList &lines, const QString &teamID)
{
    for (const QString &line : chainLines(lines)) {
        const QString trimmed = trimSpacesAndTabs(line);
        if (trimmed.startsWith(QLatin1String("1. ")))
            return trimmed.endsWith(QLatin1Char('(') + teamID + QLatin1Char(')'));
    }
    return false;
}

// codesign prints "TeamIdentifier=<team>" on a line of its own, once. A
// second such line can only come from a name it echoes ("Executable=…").
bool signedByTeam(const QString &details, const QString &teamID)
{
    const QString key = QStringLiteral("TeamIdentifier=");
    std::optional<QString> team;
    for (const QString &line : nonEmptyLines(details)) {
        if (!line.startsWith(key))
            continue;
        if (team)
            return false;
        team = line.mid(key.size());
    }
    return team == teamID;
}

} // namespace

bool hasControlCharacter(const QString &name)
{
    return std::any_of(name.cbegin(), name.cend(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

namespace {

struct BundleFacts
{
    std::optional<QString> bundleID;
    std::optional<QString> executable; // an existing file
    std::optional<QString> minimumSystem;
};

std::optional<BundleFacts> readBundle(const QString &bundle)
{
    const std::optional<QVariantMap> info =
        PropertyList::readDictionary(bundle + QStringLiteral("/Contents/Info.plist"));
    if (!info)
        return std::nullopt;
    BundleFacts facts;
    const auto text = [&](const char *key) -> std::optional<QString> {
        const QVariant v = info->value(QString::fromLatin1(key));
        if (v.typeId() != QMetaType::QString)
            return std::nullopt;
        return v.toString();
    };
    facts.bundleID = text("CFBundleIdentifier");
    if (const std::optional<QString> name = text("CFBundleExecutable"); name && !name->isEmpty()) {
        const QString path = bundle + QStringLiteral("/Contents/MacOS/") + *name;
        if (QFileInfo(path).isFile())
            facts.executable = path;
    }
    facts.minimumSystem = text("LSMinimumSystemVersion");
    return facts;
}

} // namespace

std::optional<InstallError> verifyPackage(const QString &package, const std::optional<QString> &teamID)
{
    // The tool echoes the name; a line break in it could speak for the tool.
    if (hasControlCharacter(package))
        return failed(controlNameText());
    const Shell::Result r = Shell::run(kPkgutil, {QStringLiteral("--check-signature"), package}, kPkgutilTimeout);
    const QStringList lines = nonEmptyLines(r.output);
    const QString invalid = QCoreApplication::translate("UpdateInstaller", "Das Installationspaket ist nicht gültig signiert.");
    if (r.status != 0)
        return rejected(invalid);
    if (!r.output.contains(QLatin1String("signed by a developer certificate issued by Apple"))
        && !r.output.contains(QLatin1String("Status: signed Apple Software")))
        return rejected(invalid);
    if (!teamID || leafBelongsTo(lines, *teamID))
        return std::nullopt;
    return rejected(QCoreApplication::translate("UpdateInstaller", "Das Installationspaket stammt von einem anderen Entwickler als die App (signiert von: %1).")
                        .arg(signerLine(lines).value_or(QCoreApplication::translate("UpdateInstaller", "unbekannt"))));
}

std::optional<InstallError> verifyApp(const QString &app, const InstalledApp &installed, bool skipVerification)
{
    return verifyApp(app, installed, skipVerification, SystemInfo::isAppleSilicon());
}

std::optional<InstallError> verifyApp(const QString &app, const InstalledApp &installed, bool skipVerification,
                                      bool appleSilicon)
{
    // codesign echoes the path; a line break in it could speak for the tool.
    if (hasControlCharacter(app))
        return failed(controlNameText());
    const std::optional<BundleFacts> facts = readBundle(app);
    if (!facts || !facts->bundleID || *facts->bundleID != installed.bundleID)
        return failed(QCoreApplication::translate("UpdateInstaller", "Das Update enthält eine andere App – abgebrochen."));
    if (!facts->executable)
        return failed(QCoreApplication::translate("UpdateInstaller", "Das Update enthält keine Programmdatei – abgebrochen."));

    const std::optional<BundleFacts> before = readBundle(installed.url);
    const std::optional<QString> previous = before ? before->executable : std::nullopt;
    if (const std::optional<QString> problem = SystemInfo::runProblem(*facts->executable, previous, appleSilicon))
        return failed(*problem + QCoreApplication::translate("UpdateInstaller", " Abgebrochen, nichts verändert."));

    if (const std::optional<VersionNumber> minimum = VersionNumber::parse(facts->minimumSystem);
        minimum && SystemInfo::macOSVersion() < *minimum)
        return failed(QCoreApplication::translate("UpdateInstaller", "Das Update braucht macOS %1 oder neuer – abgebrochen.").arg(minimum->description()));

    if (skipVerification)
        return std::nullopt;

    // A tool that is missing or ran out of time is a failed check, never a pass.
    const Shell::Result signature = Shell::run(
        kCodesign, {QStringLiteral("--verify"), QStringLiteral("--deep"), QStringLiteral("--strict"), app}, kVerifyTimeout);
    if (signature.status != 0)
        return rejected(QCoreApplication::translate("UpdateInstaller", "Die Code-Signatur des Updates ist ungültig."));

    if (installed.teamID) {
        const Shell::Result details = Shell::run(kCodesign, {QStringLiteral("-dv"), app}, kDetailsTimeout);
        if (!signedByTeam(details.error, *installed.teamID))
            return rejected(QCoreApplication::translate("UpdateInstaller", "Das Update stammt von einem anderen Entwickler als die installierte App."));
    }

    const Shell::Result gatekeeper = Shell::run(
        kSpctl, {QStringLiteral("--assess"), QStringLiteral("--type"), QStringLiteral("execute"), app}, kGatekeeperTimeout);
    if (gatekeeper.status != 0)
        return rejected(QCoreApplication::translate("UpdateInstaller", "macOS (Gatekeeper) lehnt das Update ab."));
    return std::nullopt;
}

} // namespace UpdateInstaller
