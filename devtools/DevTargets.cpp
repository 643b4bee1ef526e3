#include "DevTargets.h"

#include "CleanupGuard.h"
#include "DisplayText.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>

namespace DevTargets {

namespace {

const QStringList kStandardFolders{
    QStringLiteral("Documents"), QStringLiteral("Desktop"), QStringLiteral("Downloads"),
    QStringLiteral("Pictures"),  QStringLiteral("Movies"),  QStringLiteral("Music"),
    QStringLiteral("Public"),    QStringLiteral("Applications"), QStringLiteral("Dokumente"),
    QStringLiteral("Schreibtisch")};

} // namespace

QString rawValue(Group group) { return group == Group::aiTools ? QStringLiteral("aiTools") : QStringLiteral("browsers"); }

QString title(Group group) { return group == Group::aiTools ? QCoreApplication::translate("DevTargets", "KI-Werkzeuge") : QCoreApplication::translate("DevTargets", "Browser"); }

const QList<Target> &all()
{
    static const QString cache = QStringLiteral("<Zwischenspeicher>");
    static const QList<Target> targets{
        {"ai.claude-code", Group::aiTools, "Claude Code", "", {"~/Library/Caches/claude-cli-nodejs"}},
        {"ai.claude", Group::aiTools, "Claude", "com.anthropic.claudefordesktop",
         {"~/Library/Application Support/Claude/" + cache, "~/Library/Caches/com.anthropic.claudefordesktop"}},
        {"ai.cursor", Group::aiTools, "Cursor", "com.todesktop.230313mzl4w4u92",
         {"~/Library/Application Support/Cursor/" + cache}},
        {"ai.windsurf", Group::aiTools, "Windsurf", "com.exafunction.windsurf",
         {"~/Library/Application Support/Windsurf/" + cache}},
        {"ai.vscode", Group::aiTools, "Visual Studio Code", "com.microsoft.VSCode",
         {"~/Library/Application Support/Code/" + cache}},
        {"ai.zed", Group::aiTools, "Zed", "dev.zed.Zed", {"~/Library/Caches/dev.zed.Zed"}},
        {"browser.safari", Group::browsers, "Safari", "com.apple.Safari", {"~/Library/Caches/com.apple.Safari"}},
        {"browser.chrome", Group::browsers, "Google Chrome", "com.google.Chrome",
         {"~/Library/Caches/Google/Chrome/<Profil>/Cache",
          "~/Library/Application Support/Google/Chrome/<Profil>/Service Worker"}},
        {"browser.edge", Group::browsers, "Microsoft Edge", "com.microsoft.edgemac",
         {"~/Library/Caches/Microsoft Edge/<Profil>/Cache",
          "~/Library/Application Support/Microsoft Edge/<Profil>/Service Worker"}},
        {"browser.brave", Group::browsers, "Brave", "com.brave.Browser",
         {"~/Library/Caches/BraveSoftware/Brave-Browser/<Profil>/Cache"}},
        {"browser.vivaldi", Group::browsers, "Vivaldi", "com.vivaldi.Vivaldi", {"~/Library/Caches/Vivaldi/<Profil>/Cache"}},
        {"browser.arc", Group::browsers, "Arc", "company.thebrowser.Browser", {"~/Library/Caches/Arc/<Profil>/Cache"}},
        {"browser.firefox", Group::browsers, "Firefox", "org.mozilla.firefox",
         {"~/Library/Caches/Firefox/Profiles/<Profil>/cache2"}},
    };
    return targets;
}

QList<Target> targets(Group group)
{
    QList<Target> out;
    for (const Target &t : all()) {
        if (t.group == group)
            out << t;
    }
    return out;
}

std::optional<QString> reasonAgainst(const QString &folder) { return reasonAgainst(folder, CleanupGuard::home()); }

std::optional<QString> reasonAgainst(const QString &folder, const QString &home)
{
    const QString path = QDir::cleanPath(folder);
    if (path == home)
        return QCoreApplication::translate("DevTargets", "Der Benutzerordner selbst kommt nicht in Frage.");
    if (!path.startsWith(home + QLatin1Char('/')))
        return QCoreApplication::translate("DevTargets", "Nur Ordner in deinem Benutzerordner – alles andere rührt Quorvel nicht an.");
    const QString below = path.mid(home.size() + 1);
    if (!below.contains(QLatin1Char('/')) && kStandardFolders.contains(below))
        return QCoreApplication::translate("DevTargets", "„%1“ ist einer deiner Standardordner – der kommt nicht in Frage.").arg(below);
    return guardReason(path);
}

// The cleanup guard decides, as it does for every finding the AI-tool clean
// removes; the refusal names the guard's rule that failed, checked in the
// guard's own order, except that a protected place is named first.
std::optional<QString> guardReason(const QString &path)
{
    if (!CleanupGuard::violation(path, CleanupCategory::aiTools))
        return std::nullopt;
    const QString clean = QDir::cleanPath(path);
    const auto below = [&clean](const QString &folder) {
        return clean.size() > folder.size() + 1 && clean.startsWith(folder + QLatin1Char('/'));
    };
    const QStringList protectedFolders = CleanupGuard::protectedPaths();
    const QString name = clean.mid(clean.lastIndexOf(QLatin1Char('/')) + 1);
    if (std::any_of(protectedFolders.cbegin(), protectedFolders.cend(),
                    [&](const QString &f) { return clean == f || below(f); })
        || CleanupGuard::protectedNames().contains(name.toLower()))
        return QCoreApplication::translate("DevTargets", "Dieser Ordner ist geschützt – dort könnten Zugangsdaten oder Einstellungen liegen.");
    const QStringList roots = CleanupGuard::roots(CleanupCategory::aiTools);
    if (std::none_of(roots.cbegin(), roots.cend(), below))
        return QCoreApplication::translate("DevTargets",
                                           "Nur Ordner in ~/Library/Caches, ~/Library/Application Support oder ~/.cache "
                                           "– woanders leert „KI-Werkzeuge“ nichts.");
    if (CleanupGuard::nameRefusal(CleanupCategory::aiTools, name.toLower()))
        return QCoreApplication::translate("DevTargets",
                                           "„%1“ heißt nicht wie ein Zwischenspeicher – in Frage kommen Ordner wie "
                                           "„Cache“, „Code Cache“, „GPUCache“ oder „CachedData“.")
            .arg(DisplayText::oneLine(name));
    return QCoreApplication::translate("DevTargets",
                                       "Dieser Ordner führt über einen Link an einen Ort, den „KI-Werkzeuge“ nicht leert.");
}

std::optional<QString> notInUse(const QString &stored)
{
    // As the AI-tool scanner reads the list: only absolute paths, and only
    // what the guard admits.
    if (!stored.startsWith(QLatin1Char('/')))
        return QCoreApplication::translate("DevTargets", "Nicht in Gebrauch – kein vollständiger Pfad.");
    if (const auto reason = guardReason(QDir::cleanPath(stored)))
        return QCoreApplication::translate("DevTargets", "Nicht in Gebrauch – %1").arg(*reason);
    return std::nullopt;
}

} // namespace DevTargets
