// The aiTools category (the caches of AI coding tools and editors, plus the
// user's own folders) and the aiModels category (downloaded local models,
// only offered).
#include "CacheTargets.h"
#include "CleanupScanner.h"
#include "Format.h"
#include "ScanSupport.h"

#include <QCoreApplication>
#include <QDir>

using namespace ScanSupport;

namespace CleanupScanner::Scanners {

namespace {

// A tool whose caches make up one finding. `id` is the key it is switched off by, and `bundleID`
// stays empty for a tool without an application, such as a command-line one.
struct Tool
{
    QString id;
    QString name;
    QString bundleID;
    QStringList folders;
};

// Only these names below an editor's support folder become targets, which is how the settings and
// histories lying beside them stay out of the finding.
const char *const kAppCacheNames[] = {"Cache",       "Code Cache", "GPUCache", "CachedData", "CachedExtensionVSIXs",
                                      "DawnCache",   "ShaderCache", "blob_storage"};

// Builds paths without looking at the disk, so some of them may not exist.
QStringList appCaches(const QString &folder)
{
    QStringList out;
    for (const char *name : kAppCacheNames)
        out << folder + QLatin1Char('/') + QLatin1String(name);
    return out;
}

// Built anew on each call from the current home folder. The `<<` after appCaches() extends that
// tool's list: Claude gets the eight cache names plus one folder below Library/Caches, nine in
// all.
QList<Tool> builtInTools()
{
    const QString caches = CleanupGuard::home() + QStringLiteral("/Library/Caches");
    const QString support = CleanupGuard::home() + QStringLiteral("/Library/Application Support");
    return {
        {QStringLiteral("ai.claude-code"), QStringLiteral("Claude Code"), QString(),
         {caches + QStringLiteral("/claude-cli-nodejs")}},
        {QStringLiteral("ai.claude"), QStringLiteral("Claude"), QStringLiteral("com.anthropic.claudefordesktop"),
         appCaches(support + QStringLiteral("/Claude")) << caches + QStringLiteral("/com.anthropic.claudefordesktop")},
        {QStringLiteral("ai.cursor"), QStringLiteral("Cursor"), QStringLiteral("com.todesktop.230313mzl4w4u92"),
         appCaches(support + QStringLiteral("/Cursor"))},
        {QStringLiteral("ai.windsurf"), QStringLiteral("Windsurf"), QStringLiteral("com.exafunction.windsurf"),
         appCaches(support + QStringLiteral("/Windsurf"))},
        {QStringLiteral("ai.vscode"), QStringLiteral("Visual Studio Code"), QStringLiteral("com.microsoft.VSCode"),
         appCaches(support + QStringLiteral("/Code"))},
        {QStringLiteral("ai.zed"), QStringLiteral("Zed"), QStringLiteral("dev.zed.Zed"),
         {caches + QStringLiteral("/dev.zed.Zed")}},
    };
}

// A case-sensitive search anywhere in the path, with "LM Studio" for whatever matches neither
// word. A folder such as "/Users/me/.ollama/models" gives "Ollama"; a new model folder of another
// tool needs its own test here.
QString modelTool(const QString &path)
{
    if (path.contains(QLatin1String("ollama")))
        return QStringLiteral("Ollama");
    if (path.contains(QLatin1String("huggingface")))
        return QStringLiteral("Hugging Face");
    return QStringLiteral("LM Studio");
}

} // namespace

// Built-in tools come first, each as one finding over fixed folders, then the user's own folders,
// one finding each. A tool switched off drops out before anything is measured.
QList<CleanupItem> aiTools(const Context &context)
{
    QList<Tool> tools;
    for (const Tool &t : builtInTools()) {
        if (!CacheTargets::isSwitchedOff(t.id))
            tools << t;
    }
    // Still holds its %1 here: CacheTargets::finding() gets it unfilled, and the loop over the
    // user's own folders fills in the folder's name itself.
    const QString reason =
        tr("Zwischenspeicher von „%1“ – beim nächsten Start neu angelegt. Einstellungen, Verläufe und Projekte bleiben.");
    QStringList all;
    for (const Tool &t : std::as_const(tools))
        all += t.folders;
    // Has to come before the loop below, which asks for the findings one tool at a time; here the
    // folders of all tools are handed over together.
    prefetch(all);
    QList<CleanupItem> out;
    for (const Tool &t : std::as_const(tools)) {
        if (auto item = CacheTargets::finding(CleanupCategory::aiTools, t.name, t.bundleID, t.folders, context.running,
                                              reason))
            out << *item;
    }
    // The user's own folders are emptied, not removed: their entries are the
    // targets. Only those the guard admits are even measured; the home
    // folder or "/" could walk the whole disk for nothing.
    // What the guard keeps in one (credentials) is left out, not the folder.
    const CleanupGuard::Judge judge(CleanupCategory::aiTools);
    for (const QString &folder : CleanupGuard::ownToolFolders()) {
        QStringList targets;
        // Judged entry by entry: of three entries with one refused, the other two are still
        // offered. With all refused, or an empty folder, there is no finding.
        for (const Entry &e : list(folder)) {
            if (!judge.violation(e.path))
                targets << e.path;
        }
        if (targets.isEmpty())
            continue;
        // Measures only the admitted entries, so the size shown matches what would go. A total of
        // zero yields no finding.
        const qint64 size = sizeOf(targets);
        if (size < 1)
            continue;
        const QString name = lastComponent(folder);
        CleanupItem item = finding(CleanupCategory::aiTools, folder, name,
                                   QCoreApplication::translate("CleanupScanner", "%n Ordner · Zwischenspeicher", nullptr, 1),
                                   size, CleanupItem::Status::safe(), true, targets);
        item.reason = reason.arg(name);
        out << item;
    }
    return out;
}

// The context is unused: whether a tool is running does not influence these findings.
QList<CleanupItem> aiModels(const Context &)
{
    QList<CleanupItem> out;
    for (const QString &folder : CleanupGuard::aiModelFolders()) {
        QStringList targets;
        // The entries are the targets, not the folder, so the model folder itself is left
        // standing.
        for (const Entry &e : list(folder))
            targets << e.path;
        if (targets.isEmpty())
            continue;
        const qint64 size = sizeOf(targets);
        if (size < 1)
            continue;
        const QString tool = modelTool(folder);
        // likely() and false stand here where aiTools passes safe() and true: a model can be
        // fetched again, but at the cost of gigabytes.
        CleanupItem item = finding(CleanupCategory::aiModels, folder, tool, Format::path(folder), size,
                                   CleanupItem::Status::likely(), false, targets);
        item.reason = tr("Heruntergeladene Modelle von %1. Sie lassen sich neu laden – je nach Modell sind das "
                         "mehrere Gigabyte.")
                          .arg(tool);
        out << item;
    }
    return out;
}

} // namespace CleanupScanner::Scanners
