// The devPackages category: the download caches of package managers and build
// tools in the home folder, one finding per tool; the folder stays, its
// entries go. Blocked while the tool (or, for Gradle, Android Studio) works.
#include "CleanupScanner.h"
#include "CleanupTimeouts.h"
#include "ScanSupport.h"
#include "Shell.h"

#include <map>
#include <string>
#include <thread>

using namespace ScanSupport;

namespace CleanupScanner::Scanners {

namespace {

struct PackageTool
{
    const char *path;
    const char *name;
    bool localizedName;
    // An extended regular expression over full command lines, written so
    // that it does not match itself: another scan's pgrep of the same
    // pattern is no tool at work.
    const char *processes;
    bool safe;
};

constexpr PackageTool kTools[] = {
    {".npm/_cacache", "npm", false, "npm-cli\\.js|npx-cli\\.js", true},
    {".yarn/berry/cache", "Yarn", false, "yarn\\.js|yarn\\.cjs|/bin/[y]arn", true},
    {".gradle/caches", "Gradle", false, "[G]radleDaemon|[G]radleWrapperMain|org\\.gradle\\.launcher", true},
    {".gradle/wrapper/dists", QT_TRANSLATE_NOOP("CleanupScanner", "Gradle (Wrapper-Versionen)"), true,
     "[G]radleDaemon|[G]radleWrapperMain|org\\.gradle\\.launcher", true},
    {".cargo/registry/cache", "Cargo (Rust)", false, "(^|/)cargo( |$)", true},
    {".bun/install/cache", "Bun", false, "(^|/)bun( |$)", true},
    {".m2/repository", "Maven", false, "[p]lexus-classworlds|org\\.codehaus\\.plexus", false},
    {".cocoapods/repos", QT_TRANSLATE_NOOP("CleanupScanner", "CocoaPods (Spec-Verzeichnisse)"), true,
     "(^|/)pod( |$)|[c]ocoapods", false},
};

const QString kAndroidStudio = QStringLiteral("com.google.android.studio");

bool isAtWork(const char *pattern)
{
    const Shell::Result r = Shell::run(QStringLiteral("/usr/bin/pgrep"), {QStringLiteral("-f"), QLatin1String(pattern)},
                                       CleanupTimeouts::scaled(CleanupTimeouts::pgrep));
    return r.status == 0;
}

} // namespace

QList<CleanupItem> devPackages(const Context &context)
{
    struct Found
    {
        const PackageTool *tool;
        QString folder;
        QStringList targets;
        bool atWork = false;
    };
    QList<Found> found;
    QStringList all;
    for (const PackageTool &tool : kTools) {
        const QString folder = CleanupGuard::home() + QLatin1Char('/') + QLatin1String(tool.path);
        QStringList targets;
        for (const Entry &e : list(folder))
            targets << e.path;
        if (targets.isEmpty())
            continue;
        found << Found{&tool, folder, targets};
        all += targets;
    }
    // The process probes are started first and awaited last: they wait on
    // pgrep while the caches are measured. One probe per pattern: two
    // queries of one pattern at once would each match the other's command
    // line.
    std::map<std::string, bool> atWork;
    for (const Found &f : std::as_const(found))
        atWork.emplace(f.tool->processes, false);
    QList<std::function<void()>> probes;
    for (auto &probe : atWork)
        probes << [&probe] { probe.second = isAtWork(probe.first.c_str()); };
    std::thread probing([&probes] { togetherWaiting(probes); });
    prefetch(all);
    probing.join();
    for (Found &f : found)
        f.atWork = atWork.at(f.tool->processes);

    QList<CleanupItem> out;
    for (const Found &f : std::as_const(found)) {
        const PackageTool &tool = *f.tool;
        const QString relative = QLatin1String(tool.path);
        const QString name = tool.localizedName ? ScanSupport::tr(tool.name) : QLatin1String(tool.name);
        const bool gradle = relative.startsWith(QLatin1String(".gradle"));

        CleanupItem::Status status = tool.safe ? CleanupItem::Status::safe() : CleanupItem::Status::likely();
        if (gradle && context.running.contains(kAndroidStudio))
            status = CleanupItem::Status::blocked(tr("Android Studio läuft – bitte beenden."));
        else if (f.atWork)
            status = CleanupItem::Status::blocked(tr("%1 läuft gerade – bitte später bereinigen.").arg(name));
        else if (CleanupGuard::isInUse(f.folder, context.openFiles))
            status = CleanupItem::Status::blocked(tr("Wird gerade benutzt."));

        CleanupItem item = finding(CleanupCategory::devPackages, f.folder, name, QStringLiteral("~/") + relative,
                                   sizeOf(f.targets), status, status.kind == CleanupItem::Status::Kind::safe, f.targets);
        if (status.isSelectable())
            item.reason = tool.safe
                ? tr("Heruntergeladene Pakete – %1 lädt sie beim nächsten Build bei Bedarf neu.").arg(name)
                : tr("Lokales Paketverzeichnis – enthält evtl. selbst gebaute Pakete (z. B. „mvn install“), die sich "
                     "nicht neu laden lassen. Bitte prüfen.");
        if (gradle)
            item.requiresClosed = {kAndroidStudio};
        out << item;
    }
    return out;
}

} // namespace CleanupScanner::Scanners
