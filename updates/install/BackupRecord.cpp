/*
 * Turns a Backup into JSON and back. Reading is strict: a required key that is missing, of the
 * wrong type or out of range yields none, so the caller gets a whole record or nothing. Version,
 * build and keepUntil may be absent, but a bad value in them refuses the record too. Both
 * directions must keep the same keys and units.
 */
#include "UpdateSafety.h"

#include <QJsonValue>
#include <QTimeZone>
#include <QUrl>

#include <cmath>

namespace UpdateSafety {

namespace {

// Fixed in UTC, so that a change of time zone does not shift stored dates.
const QDateTime &referenceDate()
{
    static const QDateTime ref(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    return ref;
}

// Seconds with milliseconds as the fraction: 2 January 2001, 00:00:01.5 UTC becomes 86401.5.
// Earlier dates are negative.
double toReference(const QDateTime &d) { return double(referenceDate().msecsTo(d)) / 1000.0; }

std::optional<QDateTime> fromReference(const QJsonValue &v)
{
    // A missing key is no number and gives none. The bound of 1e11 seconds keeps the product
    // below, at most 1e14, well within 64 bits.
    if (!v.isDouble() || !std::isfinite(v.toDouble()) || std::abs(v.toDouble()) > 1e11)
        return std::nullopt;
    return referenceDate().addMSecs(qint64(std::llround(v.toDouble() * 1000.0)));
}

// Ids and counts come from a file the user can edit: integers in range only.
std::optional<qint64> integer(const QJsonValue &v, double max)
{
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    // Refuses 3.5 and -1 and accepts 501. Checking the range first matters, as converting a double
    // that does not fit is undefined.
    if (!std::isfinite(d) || d != std::floor(d) || d < 0 || d > max)
        return std::nullopt;
    return qint64(d);
}

} // namespace

QJsonObject Backup::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("bundleID"), bundleID);
    o.insert(QStringLiteral("name"), name);
    if (version)
        o.insert(QStringLiteral("version"), *version);
    if (build)
        o.insert(QStringLiteral("build"), *build);
    o.insert(QStringLiteral("originalURL"), QUrl::fromLocalFile(originalPath).toString(QUrl::FullyEncoded));
    o.insert(QStringLiteral("owner"), owner);
    o.insert(QStringLiteral("group"), group);
    o.insert(QStringLiteral("entries"), entries);
    o.insert(QStringLiteral("bytes"), bytes);
    o.insert(QStringLiteral("signatureValid"), signatureValid);
    o.insert(QStringLiteral("date"), toReference(date));
    if (keepUntil)
        o.insert(QStringLiteral("keepUntil"), toReference(*keepUntil));
    return o;
}

std::optional<Backup> Backup::fromJson(const QJsonObject &o)
{
    Backup b;
    const QJsonValue id = o.value(QStringLiteral("bundleID")), name = o.value(QStringLiteral("name")),
                     url = o.value(QStringLiteral("originalURL")), sig = o.value(QStringLiteral("signatureValid"));
    if (!id.isString() || !name.isString() || !url.isString() || !sig.isBool())
        return std::nullopt;
    b.bundleID = id.toString();
    b.name = name.toString();
    const QUrl u(url.toString(), QUrl::StrictMode);
    // Only file addresses have a local path to restore to.
    if (!u.isValid() || !u.isLocalFile())
        return std::nullopt;
    b.originalPath = u.toLocalFile();
    b.signatureValid = sig.toBool();
    for (const auto &[key, field] : {std::pair{QStringLiteral("version"), &b.version},
                                     std::pair{QStringLiteral("build"), &b.build}}) {
        const QJsonValue v = o.value(key);
        // Only an absent key is skipped; an explicit JSON null is no string and refuses the
        // record.
        if (v.isUndefined())
            continue;
        if (!v.isString())
            return std::nullopt;
        *field = v.toString();
    }
    // Owner and group must fit 32 bits. The limit for entries and bytes is 2^53, up to which a
    // double holds every integer exactly.
    const auto owner = integer(o.value(QStringLiteral("owner")), 4294967295.0);
    const auto group = integer(o.value(QStringLiteral("group")), 4294967295.0);
    const auto entries = integer(o.value(QStringLiteral("entries")), 9007199254740992.0);
    const auto bytes = integer(o.value(QStringLiteral("bytes")), 9007199254740992.0);
    const auto date = fromReference(o.value(QStringLiteral("date")));
    if (!owner || !group || !entries || !bytes || !date)
        return std::nullopt;
    b.owner = *owner;
    b.group = *group;
    b.entries = *entries;
    b.bytes = *bytes;
    b.date = *date;
    const QJsonValue keep = o.value(QStringLiteral("keepUntil"));
    if (!keep.isUndefined()) {
        b.keepUntil = fromReference(keep);
        // A damaged date refuses the record instead of passing for a backup without one.
        if (!b.keepUntil)
            return std::nullopt;
    }
    return b;
}

} // namespace UpdateSafety
