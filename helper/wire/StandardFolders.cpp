/*
 * Keeps one fixed list of folder names and tells whether a given name is among them. names() hands
 * out the list in its written order, and contains() looks names up in a hash set filled from that
 * same list, so an entry added there reaches both. Both containers are built on first use and then
 * kept for the life of the program.
 */
#include "StandardFolders.h"

#include <QSet>

namespace StandardFolders {

const QStringList &names()
{
    // Entries are single folder names, not paths, and their spelling matters, since contains()
    // compares them exactly. The static makes initialisation happen once, even with several
    // threads calling, and lets the function return a reference that stays valid after the call.
    static const QStringList list = {
        QStringLiteral("Application Support"), QStringLiteral("Apple"), QStringLiteral("Audio"),
        QStringLiteral("Automator"), QStringLiteral("Bundles"), QStringLiteral("Caches"),
        QStringLiteral("ColorPickers"), QStringLiteral("ColorSync"), QStringLiteral("Components"),
        QStringLiteral("Compositions"), QStringLiteral("Containers"), QStringLiteral("Contextual Menu Items"),
        QStringLiteral("CoreAnalytics"), QStringLiteral("CoreMediaIO"), QStringLiteral("Desktop Pictures"),
        QStringLiteral("Developer"), QStringLiteral("Dictionaries"), QStringLiteral("DirectoryServices"),
        QStringLiteral("Documentation"), QStringLiteral("DriverExtensions"), QStringLiteral("Extensions"),
        QStringLiteral("Filesystems"), QStringLiteral("Fonts"), QStringLiteral("Frameworks"),
        QStringLiteral("GPUBundles"), QStringLiteral("Graphics"), QStringLiteral("Group Containers"),
        QStringLiteral("Image Capture"), QStringLiteral("Input Methods"), QStringLiteral("Internet Plug-Ins"),
        QStringLiteral("Java"), QStringLiteral("KernelCollections"), QStringLiteral("Keyboard Layouts"),
        QStringLiteral("Keychains"), QStringLiteral("LaunchAgents"), QStringLiteral("LaunchDaemons"),
        QStringLiteral("Logs"), QStringLiteral("Managed Preferences"), QStringLiteral("Modem Scripts"),
        QStringLiteral("OpenDirectory"), QStringLiteral("PDF Services"), QStringLiteral("Perl"),
        QStringLiteral("PreferencePanes"), QStringLiteral("Preferences"), QStringLiteral("Printers"),
        QStringLiteral("PrivilegedHelperTools"), QStringLiteral("Python"), QStringLiteral("QuickLook"),
        QStringLiteral("Receipts"), QStringLiteral("Ruby"), QStringLiteral("Sandbox"),
        QStringLiteral("Screen Savers"), QStringLiteral("Scripts"), QStringLiteral("Security"),
        QStringLiteral("Services"), QStringLiteral("Sounds"), QStringLiteral("Speech"),
        QStringLiteral("Spotlight"), QStringLiteral("StagedExtensions"), QStringLiteral("StartupItems"),
        QStringLiteral("SystemExtensions"), QStringLiteral("SystemMigration"), QStringLiteral("SystemProfiler"),
        QStringLiteral("Updates"), QStringLiteral("User Pictures"), QStringLiteral("Video"),
        QStringLiteral("WebServer"), QStringLiteral("Widgets"), QStringLiteral("Workflows"),
        QStringLiteral("bin"), QStringLiteral("sbin"), QStringLiteral("lib"),
        QStringLiteral("libexec"), QStringLiteral("include"), QStringLiteral("share"),
        QStringLiteral("etc"), QStringLiteral("var"), QStringLiteral("opt"),
        QStringLiteral("man"), QStringLiteral("Cellar"), QStringLiteral("Homebrew"),
        QStringLiteral("Caskroom"),
    };
    return list;
}

bool contains(const QString &name)
{
    // Both names() calls must yield the same object, or the two iterators would not form a range;
    // returning the list by value would break this. A name listed twice would simply collapse into
    // one set entry.
    static const QSet<QString> set(names().cbegin(), names().cend());
    // Whole-name, case-sensitive match: "Caches" is found, while "caches" and "Library/Caches" are
    // not, so a caller has to pass the last path component alone. An empty name gives false, as
    // the list has no empty entry.
    return set.contains(name);
}

} // namespace StandardFolders
