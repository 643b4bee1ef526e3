/*
 * Gathers the facts a cleanup scan judges by: open files, running bundle identifiers, whether an
 * updater is at work, the applications found and, on request, the identifiers that count as known.
 * context() builds the set from scratch, while refreshed() copies an earlier one and measures only
 * the quick facts again. The measurements are jobs handed to together(), and each writes its own
 * member of one shared Context, so they need no lock among themselves.
 */
#include "CleanupScanner.h"

#include "AppScanner.h"
#include "CleanupTimeouts.h"
#include "PropertyList.h"
#include "Shell.h"
#include "TreeWalk.h"

#include <QDir>
#include <QFile>

#include <cstring>

namespace CleanupScanner {

namespace {

// Entries walked inside one application's "Contents" at most.
constexpr int kBundleEntryBound = 20000;

// Compared case-sensitively with the text after a name's last dot: "Sparkle.framework" matches,
// "Tool.APP" does not.
const QStringList &nestedBundleExtensions()
{
    static const QStringList exts{QStringLiteral("app"),       QStringLiteral("appex"),
                                  QStringLiteral("xpc"),       QStringLiteral("framework"),
                                  QStringLiteral("bundle"),    QStringLiteral("plugin"),
                                  QStringLiteral("prefPane"),  QStringLiteral("qlgenerator"),
                                  QStringLiteral("mdimporter"), QStringLiteral("saver"),
                                  QStringLiteral("systemextension")};
    return exts;
}

// The identifier of the bundle at `path`, as a bundle of any layout keeps it.
QString bundleIdentifier(const QString &path)
{
    // A property list that reads well but holds no identifier does not end the search; the next
    // layout is still tried.
    for (const char *info : {"/Contents/Info.plist", "/Resources/Info.plist", "/Info.plist"}) {
        if (const auto dict = PropertyList::readDictionary(path + QLatin1String(info), 1 << 20)) {
            const QString id = PropertyList::string(*dict, QStringLiteral("CFBundleIdentifier"));
            if (!id.isEmpty())
                return id;
        }
    }
    return {};
}

// One probe after the other, and none after the first that answers: they
// run beside lsof, which takes longer.
bool updaterRunning()
{
    for (const char *name : {"Autoupdate", "Updater", "ShipIt"}) {
        // With -x the whole process name has to match, so "Updater" does not catch "MyUpdater".
        // pgrep exits with 0 only on a match; any other status moves on to the next name.
        const Shell::Result r = Shell::run(QStringLiteral("/usr/bin/pgrep"), {QStringLiteral("-x"), QLatin1String(name)},
                                           CleanupTimeouts::scaled(CleanupTimeouts::pgrep));
        if (r.status == 0)
            return true;
    }
    return false;
}

// lsof takes longest; the process list and the probes run beside it, and
// `more` (the applications) too.
void measureQuickFacts(Context &c, const std::function<void()> &more = {})
{
    // The jobs hold `c` by reference, so it has to outlive them all.
    QList<std::function<void()>> jobs{[&c] { c.openFiles = CleanupGuard::openFiles(); },
                                      [&c] { c.running = CleanupGuard::runningBundleIDs(); },
                                      [&c] { c.updaterRunning = updaterRunning(); }};
    if (more)
        jobs << more;
    together(jobs);
}

} // namespace

QSet<QString> knownBundleIDs(const QList<InstalledApp> &apps)
{
    QSet<QString> ids;
    for (const InstalledApp &app : apps) {
        ids.insert(app.bundleID);
        // Apple's own applications add just their own identifier; their contents are not walked.
        if (app.bundleID.startsWith(QLatin1String("com.apple.")))
            continue;
        int seen = 0;
        TreeWalk::Options options;
        options.skipHidden = true;
        TreeWalk::walk(
            app.url + QStringLiteral("/Contents"),
            [&](const TreeWalk::Entry &e) {
                // Counted per application: entry 20001 ends this walk, and identifiers found
                // before it stay in the set.
                if (++seen > kBundleEntryBound)
                    return TreeWalk::Step::stop;
                const char *dot = std::strrchr(e.name, '.');
                if (dot && e.isDirectory() && nestedBundleExtensions().contains(QString::fromUtf8(dot + 1))) {
                    const QString id = bundleIdentifier(e.path());
                    if (!id.isEmpty())
                        ids.insert(id);
                }
                // Entered even after a match, since bundles nest: an XPC service inside a
                // framework is found too.
                return TreeWalk::Step::enter;
            },
            options);
    }

    const Shell::Result spotlight =
        Shell::run(QStringLiteral("/usr/bin/mdfind"), {QStringLiteral("kMDItemContentType == 'com.apple.application-bundle'")},
                   CleanupTimeouts::scaled(CleanupTimeouts::mdfind));
    for (const QString &line : spotlight.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Junk lines name no bundle and add nothing.
        if (!line.startsWith(QLatin1Char('/')))
            continue;
        const QString id = bundleIdentifier(line);
        if (!id.isEmpty())
            ids.insert(id);
    }

    const QDir agents(CleanupGuard::home() + QStringLiteral("/Library/LaunchAgents"));
    // Agents count by file name, without reading them: "com.example.helper.plist" adds
    // "com.example.helper", and an entry without the suffix is added as it stands.
    for (QString name : agents.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (name.endsWith(QLatin1String(".plist")))
            name.chop(6);
        ids.insert(name);
    }
    return ids;
}

Context context(bool includeKnownBundleIDs, bool allowProtected)
{
    Context c;
    // Both steps share one job because the identifiers are derived from the applications scanned
    // just before.
    measureQuickFacts(c, [&c, includeKnownBundleIDs] {
        c.apps = AppScanner::scan(true);
        if (includeKnownBundleIDs)
            c.knownBundleIDs = knownBundleIDs(c.apps);
    });
    c.allowProtected = allowProtected;
    return c;
}

// The applications, known identifiers and allowProtected carry over from the given context,
// however old they are.
Context refreshed(const Context &context)
{
    Context c = context;
    measureQuickFacts(c);
    return c;
}

} // namespace CleanupScanner
