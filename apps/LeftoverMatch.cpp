/*
 * Decides whether a file name or a launchd property list belongs to one application rather than to
 * another installed one. The constructor compares the application with the others once and stores
 * what is distinctive about it: name tokens, vendor name, and whether its team ID and vendor
 * prefix are unique. match() and matchLaunchItem() then go from strong evidence to weak and return
 * the first hit. The bundle identifier or a program inside the bundle gives "certain", while
 * names, team and vendor prefix give "likely". Comparisons of names and identifiers run on
 * lower-case text.
 */
#include "LeftoverMatch.h"

#include "Paths.h"
#include "PropertyList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace LeftoverFinder {

namespace {

// cleanPath() removes a trailing slash, which would otherwise leave an empty last section:
// "/Applications/Editor.app/" gives "Editor". A leading dot is not taken for an extension.
QString bundleFileBase(const QString &url)
{
    QString name = QDir::cleanPath(url).section(QLatin1Char('/'), -1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        name.truncate(dot);
    return name;
}

// Program paths in launchd lists are macOS paths; bundles are physical.
bool programInside(const QString &program, const QString &bundleURL)
{
    const QString mac = Paths::macPath(QDir::cleanPath(bundleURL));
    // The program may be written in either form of the path, so both are tried. The slash keeps
    // "Editor.app" from matching a program in "Editor.app2".
    return program.startsWith(mac + QLatin1Char('/'))
           || program.startsWith(QDir::cleanPath(bundleURL) + QLatin1Char('/'));
}

} // namespace

// Entries must be lower case, as callers look up lower-case text. receiptTokens() uses the same
// list.
const QSet<QString> &genericNames()
{
    static const QSet<QString> names{
        "apple", "google", "microsoft", "adobe", "mozilla", "default", "cache", "caches", "data",
        "logs", "support", "helper", "update", "updater", "updates", "shared", "common", "temp",
        "tmp", "library", "plugins", "plug-ins", "extensions", "settings", "preferences", "config",
        "backup", "backups", "documents", "downloads", "application", "applications", "app", "apps",
        "crashpad", "sentry"};
    return names;
}

// Takes whole names, not their words: "Acme Editor" gives the one token "acme editor". A missing
// executable name becomes an empty string and falls to the length test.
QSet<QString> MatchContext::tokens(const InstalledApp &app)
{
    QSet<QString> out;
    for (const QString &candidate : {app.name, bundleFileBase(app.url), app.executableName.value_or(QString())}) {
        const QString lower = candidate.toLower();
        if (lower.size() >= 4 && !genericNames().contains(lower))
            out.insert(lower);
    }
    return out;
}

// One pass in list order, so several endings can go: "com.acme.editor.log.plist" loses ".plist",
// then ".log". The reverse order, "x.plist.log", loses just ".log".
QString MatchContext::base(const QString &fileName)
{
    QString b = fileName.toLower();
    for (const char *ending : {".plist", ".savedstate", ".binarycookies", ".log"}) {
        if (b.endsWith(QLatin1String(ending)))
            b.chop(qsizetype(qstrlen(ending)));
    }
    return b;
}

// The dots keep matches on component borders. For "com.acme.editor", both "com.acme.editor.helper"
// and "group.com.acme.editor" match, but "com.acme.editorpro" does not. Both arguments must
// already be lower case.
bool MatchContext::namesIdentifier(const QString &base, const QString &identifier)
{
    return base == identifier || base.startsWith(identifier + QLatin1Char('.'))
           || base.endsWith(QLatin1Char('.') + identifier);
}

MatchContext::MatchContext(const InstalledApp &app_, const QList<InstalledApp> &others_)
    : app(app_), others(others_), bundleID(app_.bundleID.toLower())
{
    nameTokens = tokens(app);
    // A name shared with another application proves nothing, so it is taken out for good; a folder
    // of that name is then not claimed through it.
    for (const InstalledApp &other : std::as_const(others))
        nameTokens.subtract(tokens(other));
    if (const auto vendor = app.vendorName(); vendor && vendor->size() >= 3)
        vendorNames.insert(vendor->toLower());
    // Without a team ID the flag stays false. match() relies on that when it dereferences
    // app.teamID after testing the flag alone; vendorPrefixIsUnique guards vendorPrefix() in
    // matchLaunchItem() in the same way.
    if (app.teamID) {
        teamIDIsUnique = std::none_of(others.cbegin(), others.cend(),
                                      [&](const InstalledApp &o) { return o.teamID == app.teamID; });
    }
    if (const auto prefix = app.vendorPrefix()) {
        vendorPrefixIsUnique = std::none_of(others.cbegin(), others.cend(),
                                            [&](const InstalledApp &o) { return o.vendorPrefix() == prefix; });
    }
}

// The longer identifier wins. With ours "com.acme.editor" and another "com.acme.editor.pro", the
// base "com.acme.editor.pro.cache" names both and goes to the other. A shorter one, such as
// "com.acme", takes nothing from us. If a second copy has our identifier, the answer is true for
// every base, because its data is in use by both.
bool MatchContext::belongsToOtherApp(const QString &b) const
{
    for (const InstalledApp &other : others) {
        const QString o = other.bundleID.toLower();
        if (o.size() > bundleID.size() && namesIdentifier(b, o))
            return true;
        if (o == bundleID)
            return true;
    }
    return false;
}

std::optional<Match> MatchContext::match(const QString &name, bool allowsName, bool allowsTeamPrefix) const
{
    const QString b = base(name);
    const bool appleName = b.startsWith(QLatin1String("com.apple.")) || b.contains(QLatin1String(".com.apple."));
    // A name that carries our identifier but belongs to another application ends the search here,
    // so weaker evidence cannot claim it after all.
    if (namesIdentifier(b, bundleID)) {
        if (belongsToOtherApp(b))
            return std::nullopt;
        return Match{Leftover::Confidence::certain, QCoreApplication::translate("LeftoverFinder", "Name enthält die Bundle-ID %1").arg(app.bundleID), {}};
    }
    // Checked after the identifier, so an application whose own identifier starts with
    // "com.apple." still finds its entries, while team and name matches never reach Apple's.
    if (appleName)
        return std::nullopt;
    if (allowsTeamPrefix && teamIDIsUnique && b.startsWith(app.teamID->toLower() + QLatin1Char('.')))
        return Match{Leftover::Confidence::likely, QCoreApplication::translate("LeftoverFinder", "Gruppen-Container des Herstellers (Team %1)").arg(*app.teamID),
                     {}};
    // The whole base must equal a token: "Editor.log" matches the token "editor", "Editor Backup"
    // does not.
    if (allowsName && nameTokens.contains(b))
        return Match{Leftover::Confidence::likely, QCoreApplication::translate("LeftoverFinder", "Name stimmt mit „%1“ überein").arg(app.name), {}};
    return std::nullopt;
}

std::optional<Match> MatchContext::matchLaunchItem(const QString &path) const
{
    const QString fileName = path.section(QLatin1Char('/'), -1);
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || fileName.mid(dot + 1) != QLatin1String("plist"))
        return std::nullopt;
    // A list that cannot be read becomes an empty map; the item can then still match through its
    // file name.
    const QVariantMap plist = PropertyList::readDictionary(path).value_or(QVariantMap());

    const QVariant label = plist.value(QStringLiteral("Label"));
    const QString key = label.typeId() == QMetaType::QString ? label.toString().toLower() : base(fileName);

    std::optional<QString> program;
    const QVariant programValue = plist.value(QStringLiteral("Program"));
    const QVariant arguments = plist.value(QStringLiteral("ProgramArguments"));
    const QVariant bundleProgram = plist.value(QStringLiteral("BundleProgram"));
    // Accepts a list only if it holds nothing but strings. On failure the output may be partly
    // filled, which is why the caller clears it.
    auto textList = [](const QVariant &v, QStringList *out) {
        if (v.typeId() != QMetaType::QVariantList)
            return false;
        for (const QVariant &item : v.toList()) {
            if (item.typeId() != QMetaType::QString)
                return false;
            *out << item.toString();
        }
        return true;
    };
    QStringList args;
    if (programValue.typeId() == QMetaType::QString)
        program = programValue.toString();
    else if (textList(arguments, &args) && !args.isEmpty())
        program = args.first();
    else if (bundleProgram.typeId() == QMetaType::QString)
        program = QDir::cleanPath(Paths::macPath(QDir::cleanPath(app.url)) + QLatin1Char('/') + bundleProgram.toString());

    QStringList associated;
    if (textList(plist.value(QStringLiteral("AssociatedBundleIdentifiers")), &associated)) {
        for (QString &id : associated)
            id = id.toLower();
    } else {
        associated.clear();
    }

    std::optional<QString> helper;
    // Tested on the path as the list spells it and translated to a physical path afterwards, since
    // the record has to point to the real file.
    if (program && program->startsWith(QLatin1String("/Library/PrivilegedHelperTools/")))
        helper = Paths::physical(QDir::cleanPath(*program));

    if (key.startsWith(QLatin1String("com.apple.")))
        return std::nullopt;
    if (program && programInside(*program, app.url))
        return Match{Leftover::Confidence::certain,
                     QCoreApplication::translate("LeftoverFinder", "Startet ein Programm aus %1").arg(QDir::cleanPath(app.url).section(QLatin1Char('/'), -1)), helper};
    if (associated.contains(bundleID))
        return Match{Leftover::Confidence::certain, QCoreApplication::translate("LeftoverFinder", "Ist mit %1 verknüpft").arg(app.bundleID), helper};
    // What an item starts weighs more than what it is called. If the program lies in another
    // application's bundle, the item is that application's, even when its label carries our
    // identifier or vendor prefix.
    if (program) {
        for (const InstalledApp &other : others) {
            if (programInside(*program, other.url))
                return std::nullopt;
        }
    }
    if (namesIdentifier(key, bundleID) && !belongsToOtherApp(key))
        return Match{Leftover::Confidence::certain, QCoreApplication::translate("LeftoverFinder", "Name enthält die Bundle-ID %1").arg(app.bundleID), helper};
    // The weakest evidence, used when no other installed application has this prefix. With
    // "com.acme", the label "com.acme.updater" matches and "com.acmetools.updater" does not.
    if (vendorPrefixIsUnique) {
        const QString prefix = app.vendorPrefix()->toLower();
        if (key.startsWith(prefix + QLatin1Char('.')))
            return Match{Leftover::Confidence::likely, QCoreApplication::translate("LeftoverFinder", "Vom selben Hersteller (%1)").arg(prefix), helper};
    }
    return std::nullopt;
}

} // namespace LeftoverFinder
