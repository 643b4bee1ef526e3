/*
 * Turns apps, leftovers, file identities and removal reports into JSON objects and back, for the
 * lines of a removal's journal. Enums travel by key name and 64-bit numbers as decimal text. A
 * decoder returns nothing when a field it cannot do without is missing or unknown; a leftover
 * refused that way also makes the report around it unreadable, while a bad identity is only
 * dropped. Each key is spelled out once in the encoder and once in the decoder, so change both
 * together.
 */
#include "RemovalCoding.h"

#include <QJsonArray>

#include <algorithm>
#include <iterator>

namespace RemovalCoding {

namespace {

template <typename E>
QString nameOf(E value)
{
    // A value without a key gives a null string, which valueOf later refuses. Renaming an enum key
    // makes records already on disk unreadable.
    return QString::fromLatin1(QMetaEnum::fromType<E>().valueToKey(int(value)));
}

template <typename E>
std::optional<E> valueOf(const QJsonValue &v)
{
    bool ok = false;
    // `ok` tells a real match from a failed lookup, so the raw result is not used without it. A
    // value that is not text becomes an empty name, which matches no key.
    const int raw = QMetaEnum::fromType<E>().keyToValue(v.toString().toLatin1().constData(), &ok);
    return ok ? std::optional<E>(E(raw)) : std::nullopt;
}

void putOptional(QJsonObject &o, const char *key, const std::optional<QString> &value)
{
    // An unset value leaves its key out, while a set but empty string is written, so optionalText
    // can tell the two apart.
    if (value)
        o.insert(QLatin1String(key), *value);
}

std::optional<QString> optionalText(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    // A number or null under the key counts as unset and is not converted.
    return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
}

QJsonArray texts(const QStringList &list)
{
    QJsonArray out;
    for (const QString &s : list)
        out << s;
    return out;
}

QStringList textsOf(const QJsonValue &v)
{
    QStringList out;
    // An item that is not text becomes an empty string, so the list keeps its length. A value that
    // is no array gives an empty list.
    for (const QJsonValue &item : v.toArray())
        out << item.toString();
    return out;
}

} // namespace

QJsonObject encode(const InstalledApp &app)
{
    QJsonObject o{{"url", app.url}, {"name", app.name}, {"bundleID", app.bundleID}, {"source", nameOf(app.source)}};
    putOptional(o, "version", app.version);
    putOptional(o, "buildVersion", app.buildVersion);
    putOptional(o, "executableName", app.executableName);
    putOptional(o, "teamID", app.teamID);
    // Written in UTC with milliseconds; decodeApp parses with the same format, so the two must
    // stay alike.
    if (app.lastUsed)
        o.insert(QStringLiteral("lastUsed"), app.lastUsed->toUTC().toString(Qt::ISODateWithMs));
    // Must stay text: decodeApp reads it through optionalText, which treats a JSON number as
    // unset.
    if (app.size)
        o.insert(QStringLiteral("size"), QString::number(*app.size));
    return o;
}

std::optional<InstalledApp> decodeApp(const QJsonObject &o)
{
    InstalledApp app;
    app.url = o.value(QLatin1String("url")).toString();
    app.name = o.value(QLatin1String("name")).toString();
    app.bundleID = o.value(QLatin1String("bundleID")).toString();
    // The journal's file name is built from these two, so an app without either is refused. An
    // empty name is let through.
    if (app.url.isEmpty() || app.bundleID.isEmpty())
        return std::nullopt;
    // An unknown or missing source falls back to `other`, so one new enum key does not cost the
    // whole record.
    app.source = valueOf<InstalledApp::Source>(o.value(QLatin1String("source"))).value_or(InstalledApp::Source::other);
    app.version = optionalText(o, "version");
    app.buildVersion = optionalText(o, "buildVersion");
    app.executableName = optionalText(o, "executableName");
    app.teamID = optionalText(o, "teamID");
    if (const auto used = optionalText(o, "lastUsed")) {
        const QDateTime when = QDateTime::fromString(*used, Qt::ISODateWithMs);
        // A date that cannot be parsed stays unset and does not refuse the app.
        if (when.isValid())
            app.lastUsed = when;
    }
    if (const auto size = optionalText(o, "size")) {
        bool ok = false;
        const qint64 bytes = size->toLongLong(&ok);
        // Text such as "12x" fails the conversion and leaves the size unset, where 0 would claim a
        // known size.
        if (ok)
            app.size = bytes;
    }
    return app;
}

QJsonObject encode(const Leftover &l)
{
    QJsonObject o{{"url", l.url},
                  {"kind", nameOf(l.kind)},
                  {"confidence", nameOf(l.confidence)},
                  {"reason", l.reason},
                  {"requiresAdmin", l.requiresAdmin},
                  {"size", QString::number(l.size)},
                  {"isPackageFolder", l.isPackageFolder}};
    // Both appear only when set: a packageID marks a receipt, and trashedURL says where the item
    // went.
    putOptional(o, "packageID", l.packageID);
    putOptional(o, "trashedURL", l.trashedURL);
    if (l.launchDomain)
        o.insert(QStringLiteral("launchDomain"), nameOf(*l.launchDomain));
    if (l.seen)
        o.insert(QStringLiteral("seen"), l.seen->toJson());
    return o;
}

std::optional<Leftover> decodeLeftover(const QJsonObject &o)
{
    Leftover l;
    l.url = o.value(QLatin1String("url")).toString();
    const auto kind = valueOf<Leftover::Kind>(o.value(QLatin1String("kind")));
    const auto confidence = valueOf<Leftover::Confidence>(o.value(QLatin1String("confidence")));
    // The kind and confidence have no fallback here, unlike the app's source: a guess could show a
    // weak match as a certain one.
    if (l.url.isEmpty() || !kind || !confidence)
        return std::nullopt;
    l.kind = *kind;
    l.confidence = *confidence;
    l.reason = o.value(QLatin1String("reason")).toString();
    l.requiresAdmin = o.value(QLatin1String("requiresAdmin")).toBool();
    // Missing or unreadable text gives 0, since this size is not optional.
    l.size = o.value(QLatin1String("size")).toString().toLongLong();
    l.isPackageFolder = o.value(QLatin1String("isPackageFolder")).toBool();
    l.packageID = optionalText(o, "packageID");
    l.trashedURL = optionalText(o, "trashedURL");
    // Absent means no launch domain and is fine. Present but unknown refuses the leftover, so it
    // is not mistaken for one without a domain.
    if (o.contains(QLatin1String("launchDomain"))) {
        const auto domain = valueOf<Leftover::LaunchDomain>(o.value(QLatin1String("launchDomain")));
        if (!domain)
            return std::nullopt;
        l.launchDomain = domain;
    }
    // Older journals have none; one that cannot be read counts as none.
    l.seen = ItemIdentity::fromJson(o.value(QLatin1String("seen")));
    return l;
}

QJsonObject encode(const Trash::Identity &identity)
{
    return {{"device", QString::number(quint64(identity.device))}, {"inode", QString::number(quint64(identity.inode))}};
}

std::optional<Trash::Identity> decodeIdentity(const QJsonValue &value)
{
    const QJsonObject o = value.toObject();
    bool okDevice = false, okInode = false;
    const quint64 device = o.value(QLatin1String("device")).toString().toULongLong(&okDevice);
    const quint64 inode = o.value(QLatin1String("inode")).toString().toULongLong(&okInode);
    // Both halves are needed, as an inode number is unique only within its device. A value that is
    // no object ends here too, because empty text does not convert.
    if (!okDevice || !okInode)
        return std::nullopt;
    return Trash::Identity{dev_t(device), ino_t(inode)};
}

QJsonObject encode(const RemovalReport &report)
{
    QJsonArray removed;
    for (const Leftover &l : report.removed)
        removed << encode(l);
    QJsonArray failed;
    for (const FailedLeftover &f : report.failed)
        failed << QJsonObject{{"item", encode(f.item)}, {"message", f.message}};
    QJsonObject identities;
    // The key is the path in the trash, the same text as the removed leftover's trashedURL;
    // recovery looks identities up by it.
    for (auto it = report.trashedIdentities.cbegin(); it != report.trashedIdentities.cend(); ++it)
        identities.insert(it.key(), encode(it.value()));
    return {{"removed", removed},
            {"failed", failed},
            {"cancelledByUser", report.cancelledByUser},
            {"mode", nameOf(report.mode)},
            {"trashedIdentities", identities},
            {"emptiedFolders", texts(report.emptiedFolders)},
            {"vanished", texts(report.vanished)}};
}

std::optional<RemovalReport> decodeReport(const QJsonObject &o)
{
    RemovalReport report;
    const auto mode = valueOf<RemovalMode>(o.value(QLatin1String("mode")));
    // Without a known mode the whole report is refused. Missing arrays further down just read as
    // empty.
    if (!mode)
        return std::nullopt;
    report.mode = *mode;
    for (const QJsonValue &v : o.value(QLatin1String("removed")).toArray()) {
        const auto l = decodeLeftover(v.toObject());
        // One unreadable entry refuses the report; skipping it would quietly lose an item that was
        // removed.
        if (!l)
            return std::nullopt;
        report.removed << *l;
    }
    for (const QJsonValue &v : o.value(QLatin1String("failed")).toArray()) {
        const auto l = decodeLeftover(v.toObject().value(QLatin1String("item")).toObject());
        if (!l)
            return std::nullopt;
        report.failed << FailedLeftover{*l, v.toObject().value(QLatin1String("message")).toString()};
    }
    report.cancelledByUser = o.value(QLatin1String("cancelledByUser")).toBool();
    const QJsonObject identities = o.value(QLatin1String("trashedIdentities")).toObject();
    for (auto it = identities.constBegin(); it != identities.constEnd(); ++it) {
        // A bad identity drops only its own entry. The leftover stays in `removed`, but can no
        // longer be matched to its file by device and inode.
        if (const auto id = decodeIdentity(it.value()))
            report.trashedIdentities.insert(it.key(), *id);
    }
    report.emptiedFolders = textsOf(o.value(QLatin1String("emptiedFolders")));
    report.vanished = textsOf(o.value(QLatin1String("vanished")));
    return report;
}

} // namespace RemovalCoding
