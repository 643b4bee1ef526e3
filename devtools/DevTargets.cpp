/*
 * Holds the table of AI-tool and browser caches and puts the guard's verdict on an extra folder
 * into words. all() is the single source, and targets() filters it by group. The judging itself is
 * left to CleanupGuard: reasonAgainst() and reasonAgainstWhereItLeads() ask it different questions
 * and share textOf() for the wording. notInUse() builds on the second of them and adds its own
 * test for an absolute path.
 */
#include "DevTargets.h"

#include "CleanupGuard.h"

#include <QCoreApplication>
#include <QDir>


namespace DevTargets {

// Untranslated, unlike title(). Both functions treat whatever is not aiTools as browsers, so a
// third group needs a change in each.
QString rawValue(Group group) { return group == Group::aiTools ? QStringLiteral("aiTools") : QStringLiteral("browsers"); }

QString title(Group group) { return group == Group::aiTools ? QCoreApplication::translate("DevTargets", "KI-Werkzeuge") : QCoreApplication::translate("DevTargets", "Browser"); }

const QList<Target> &all()
{
    static const QString cache = QStringLiteral("<Zwischenspeicher>");
    // An id must stay as it is once in use, since switched-off targets are recorded by it and a
    // renamed one would no longer be recognised. The paths contain placeholders and cannot be
    // opened as written.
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
    // Copies in table order, so the order within a group is set in all().
    for (const Target &t : all()) {
        if (t.group == group)
            out << t;
    }
    return out;
}

namespace {

std::optional<QString> textOf(const CleanupGuard::OwnFolderVerdict &verdict)
{
    using R = CleanupGuard::OwnFolderRule;
    // There is no default branch, so a compiler can warn about a rule without a case. Give a new
    // rule its case here: without one it leaves the switch and reads as accepted.
    switch (verdict.rule) {
    case R::accepted:
        return std::nullopt;
    case R::home:
        return QCoreApplication::translate("DevTargets", "Der Benutzerordner selbst kommt nicht in Frage.");
    case R::outsideHome:
        return QCoreApplication::translate("DevTargets", "Nur Ordner in deinem Benutzerordner – alles andere rührt Quorvel nicht an.");
    case R::standardFolder:
        return QCoreApplication::translate("DevTargets", "„%1“ ist einer deiner Standardordner – der kommt nicht in Frage.")
            .arg(verdict.name);
    case R::protectedFolder:
        return QCoreApplication::translate("DevTargets", "Dieser Ordner ist geschützt – dort könnten Zugangsdaten oder Einstellungen liegen.");
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> reasonAgainst(const QString &folder)
{
    // Cleaned first, so that "/Users/a/x/../Documents" is judged as "/Users/a/Documents" and not
    // as some deeper folder.
    return textOf(CleanupGuard::ownFolderRule(QDir::cleanPath(folder), CleanupGuard::home()));
}

std::optional<QString> reasonAgainstWhereItLeads(const QString &folder)
{
    return textOf(CleanupGuard::ownFolder(QDir::cleanPath(folder)));
}

std::optional<QString> notInUse(const QString &stored)
{
    // As the AI-tool scanner reads the list: only absolute paths, and only
    // what the guard admits.
    if (!stored.startsWith(QLatin1Char('/')))
        return QCoreApplication::translate("DevTargets", "Nicht in Gebrauch – kein vollständiger Pfad.");
    // Judged anew at each call, so an entry that was admitted once can be reported later, when a
    // link in it has come to lead elsewhere. The guard's reason is set behind the common opening
    // words.
    if (const auto reason = reasonAgainstWhereItLeads(stored))
        return QCoreApplication::translate("DevTargets", "Nicht in Gebrauch – %1").arg(*reason);
    return std::nullopt;
}

} // namespace DevTargets
