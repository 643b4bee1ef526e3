/*
 * Decides how an installed application gets its updates, judging by its identifier, its path and
 * what lies in its bundle. The tests in detect() run in a fixed order and the first match wins: a
 * store receipt outranks an outside manager, which outranks an updater found in the bundle. The
 * helpers before it settle the manager question and find a usable appcast address. No state is
 * held here between calls.
 */
#include "UpdateMechanism.h"

#include "AppScanner.h"
#include "BundleInspector.h"
#include "Paths.h"
#include "PropertyList.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

// Whether an application with this identifier lies in one of the applications
// folders (the workspace's answer on the Mac).
bool installed(const QString &bundleID)
{
    for (const QString &root : {Paths::applications(), Paths::userApplications()}) {
        for (const QString &bundle : AppScanner::appBundles(root, 3)) {
            const auto info = PropertyList::readDictionary(bundle + QStringLiteral("/Contents/Info.plist"));
            if (info && PropertyList::string(*info, QStringLiteral("CFBundleIdentifier")) == bundleID)
                return true;
        }
    }
    return false;
}

std::optional<UpdateMechanism> manager(const InstalledApp &app)
{
    // Lower-cased so that the prefixes below match any spelling: "com.adobe.Reader" becomes
    // "com.adobe.reader" and is exempt from the Creative Cloud rule.
    const QString id = app.bundleID.toLower();
    const QString path = Paths::macPath(app.url);
    if (id.endsWith(u"-setapp") || path.contains(u"/Applications/Setapp/"))
        return UpdateMechanism::managed(QStringLiteral("Setapp"), QStringLiteral("com.setapp.DesktopClient"));
    const auto toolbox = [] {
        return UpdateMechanism::managed(QCoreApplication::translate("UpdateMechanism", "JetBrains Toolbox"),
                                        QStringLiteral("com.jetbrains.toolbox"));
    };
    if (path.contains(u"/JetBrains Toolbox/"))
        return toolbox();
    // The prefix is tested first, so that installed() walks the application folders for matching
    // identifiers only. Without Toolbox the application falls through to the later tests in
    // detect().
    if (id.startsWith(u"com.jetbrains.") && installed(QStringLiteral("com.jetbrains.toolbox")))
        return toolbox();
    if (id.startsWith(u"com.adobe.") && !id.startsWith(u"com.adobe.reader") && !id.startsWith(u"com.adobe.acrobat")
        && installed(QStringLiteral("com.adobe.acc.AdobeCreativeCloud")))
        return UpdateMechanism::managed(QStringLiteral("Creative Cloud"), QStringLiteral("com.adobe.acc.AdobeCreativeCloud"));
    return std::nullopt;
}

std::optional<QUrl> acceptedFeed(const QVariant &value)
{
    // A property list value can have another type, such as a number, which toString() would turn
    // into text.
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    QString text = value.toString();
    while (!text.isEmpty() && (text.front() == u' ' || text.front() == u'\t'))
        text.remove(0, 1);
    while (!text.isEmpty() && (text.back() == u' ' || text.back() == u'\t'))
        text.chop(1);
    // The scheme as written: QUrl would lower-case it.
    if (!text.startsWith(u"https:") && !text.startsWith(u"file:"))
        return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

std::optional<QUrl> sparkleFeed(const InstalledApp &app, const QVariantMap &info)
{
    // The bundle's own address wins; a missing or unacceptable one falls through to the
    // preferences.
    if (auto feed = acceptedFeed(info.value(QStringLiteral("SUFeedURL"))))
        return feed;
    // The application's own preferences; an identifier that is no plain file name is not looked up.
    if (app.bundleID.contains(u'/') || app.bundleID.startsWith(u'.'))
        return std::nullopt;
    const auto prefs = PropertyList::readDictionary(Paths::userLibrary() + QStringLiteral("/Preferences/") + app.bundleID
                                                    + QStringLiteral(".plist"));
    return prefs ? acceptedFeed(prefs->value(QStringLiteral("SUFeedURL"))) : std::nullopt;
}

bool isFolder(const QString &path)
{
    return QFileInfo(path).isDir();
}

} // namespace

bool UpdateMechanism::hasStoreReceipt(const InstalledApp &app)
{
    return QFileInfo::exists(app.url + QStringLiteral("/Contents/_MASReceipt/receipt"));
}

UpdateMechanism UpdateMechanism::detect(const InstalledApp &app)
{
    const QString contents = app.url + QStringLiteral("/Contents/");
    if (hasStoreReceipt(app))
        return of(Kind::appStore);
    if (auto managed = manager(app))
        return *managed;
    // An unreadable Info.plist becomes an empty map, so the framework folder can still identify
    // Sparkle.
    const QVariantMap info =
        PropertyList::readDictionary(contents + QStringLiteral("Info.plist")).value_or(QVariantMap());
    // Either sign is enough. The result stays Sparkle even when no feed address is accepted;
    // UpdateChecker then asks the Homebrew index instead.
    if (isFolder(contents + QStringLiteral("Frameworks/Sparkle.framework")) || info.contains(QStringLiteral("SUFeedURL"))) {
        const QVariant key = info.value(QStringLiteral("SUPublicEDKey"));
        return sparkle(sparkleFeed(app, info),
                       key.typeId() == QMetaType::QString ? std::optional<QString>(key.toString()) : std::nullopt);
    }
    if (isFolder(contents + QStringLiteral("Frameworks/Squirrel.framework")))
        return of(Kind::squirrel);
    // The prefix alone does not decide: without the shared updater on disk, the hints below are
    // consulted.
    if (app.bundleID.startsWith(u"com.microsoft.")
        && QFileInfo::exists(Paths::system(QStringLiteral("/Library/Application Support/Microsoft/MAU2.0/Microsoft AutoUpdate.app"))))
        return of(Kind::microsoft);
    if (app.bundleID.startsWith(u"com.google."))
        return of(Kind::google);
    const auto hints = BundleInspector::hints(app);
    // A release feed counts as Squirrel even without the framework folder tested above.
    if (hints.electronFeed)
        return of(Kind::squirrel);
    if (hints.keystoneURL || hints.updateEndpoint || BundleInspector::pendingUpdate(app))
        return of(Kind::ownUpdater);
    return of(Kind::other);
}
