/*
 * Turns the update history into compact JSON and back, and works out when an entry expires. Paths
 * are stored as file URLs and dates as seconds from a fixed reference point; the helpers for both
 * directions stand side by side and have to stay exact inverses. encode() and decode() use the
 * same literal keys, so a change to one needs the other. Reading is strict for the main fields,
 * where one bad entry rejects the whole list, and lenient for the file identities.
 */
#include "RecentUpdate.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace {

// Milliseconds from the Unix epoch to the reference point; 2001-01-02T00:00:00Z thus becomes
// 86400.0 seconds.
constexpr qint64 referenceEpochMs = 978307200000LL; // 2001-01-01T00:00:00Z

QString fileURL(const QString &path)
{
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

// The reverse of fileURL(); nothing for a value that isn't text, isn't a valid URL or doesn't name
// a local file.
std::optional<QString> pathOf(const QJsonValue &v)
{
    if (!v.isString())
        return std::nullopt;
    const QUrl url(v.toString(), QUrl::StrictMode);
    if (!url.isValid() || !url.isLocalFile())
        return std::nullopt;
    QString path = url.toLocalFile();
    // A folder URL may end in a slash, while paths are compared as text elsewhere, so
    // "/Applications/A.app/" loses it. The size test keeps the root "/" from becoming empty.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

} // namespace

double referenceSeconds(const QDateTime &date)
{
    // Keeps milliseconds as the fraction; dates before the reference point come out negative.
    return double(date.toMSecsSinceEpoch() - referenceEpochMs) / 1000.0;
}

QDateTime fromReferenceSeconds(double seconds)
{
    // Rounded, not cut off: a product just below a whole millisecond would otherwise come back one
    // too small.
    return QDateTime::fromMSecsSinceEpoch(referenceEpochMs + qRound64(seconds * 1000.0), Qt::UTC);
}

// One day after the update or one hour after the noticed launch, whichever comes first. Updated at
// 10:00 and launched at 12:00, an entry ends at 13:00; launched at 09:30 the next day, it ends at
// 10:00 and not at 10:30.
QDateTime RecentUpdate::expiresAt() const
{
    const QDateTime dayLater = date.addSecs(86400);
    if (!launchedAt)
        return dayLater;
    return std::min(dayLater, launchedAt->addSecs(3600));
}

QByteArray RecentUpdate::encode(const QList<RecentUpdate> &list)
{
    QJsonArray array;
    for (const RecentUpdate &r : list) {
        QJsonObject o{
            {QStringLiteral("url"), fileURL(r.url)},
            {QStringLiteral("name"), r.name},
            {QStringLiteral("bundleID"), r.bundleID},
            {QStringLiteral("fromVersion"), r.fromVersion},
            {QStringLiteral("toVersion"), r.toVersion},
            {QStringLiteral("date"), referenceSeconds(r.date)},
            {QStringLiteral("method"), r.method},
        };
        // No list and an empty list are different: the first leaves the key out, the second writes
        // an empty array.
        if (r.downloads) {
            QJsonArray files;
            for (const QString &path : *r.downloads)
                files.append(fileURL(path));
            o.insert(QStringLiteral("downloads"), files);
        }
        if (r.launchedAt)
            o.insert(QStringLiteral("launchedAt"), referenceSeconds(*r.launchedAt));
        if (!r.downloadsSeen.isEmpty()) {
            QJsonArray seen;
            // Follows the order of `downloads`; an identity whose path is no longer listed there
            // isn't written.
            for (const QString &path : r.downloads.value_or(QStringList())) {
                if (!r.downloadsSeen.contains(path))
                    continue;
                QJsonObject file = r.downloadsSeen.value(path).toJson();
                file.insert(QStringLiteral("url"), fileURL(path));
                seen.append(file);
            }
            o.insert(QStringLiteral("downloadsSeen"), seen);
        }
        array.append(o);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// An empty array gives an empty list, while broken JSON or a malformed entry gives nothing, so a
// caller can tell "no history" from "unreadable".
std::optional<QList<RecentUpdate>> RecentUpdate::decode(const QByteArray &data)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    QList<RecentUpdate> list;
    for (const QJsonValue &item : doc.array()) {
        if (!item.isObject())
            return std::nullopt;
        const QJsonObject o = item.toObject();
        RecentUpdate r;
        const std::optional<QString> url = pathOf(o.value(QStringLiteral("url")));
        if (!url)
            return std::nullopt;
        r.url = *url;
        // Copies a required text field; false if it is missing or not text. An empty text is
        // accepted.
        const auto text = [&](const char *key, QString *out) {
            const QJsonValue v = o.value(QLatin1String(key));
            if (!v.isString())
                return false;
            *out = v.toString();
            return true;
        };
        if (!text("name", &r.name) || !text("bundleID", &r.bundleID) || !text("fromVersion", &r.fromVersion)
            || !text("toVersion", &r.toVersion) || !text("method", &r.method))
            return std::nullopt;
        const QJsonValue date = o.value(QStringLiteral("date"));
        if (!date.isDouble())
            return std::nullopt;
        r.date = fromReferenceSeconds(date.toDouble());
        const QJsonValue downloads = o.value(QStringLiteral("downloads"));
        // Missing and null both mean that no list was stored; any other type, or a single bad path
        // inside, rejects the history.
        if (downloads.isArray()) {
            QStringList files;
            for (const QJsonValue &f : downloads.toArray()) {
                const std::optional<QString> path = pathOf(f);
                if (!path)
                    return std::nullopt;
                files << *path;
            }
            r.downloads = files;
        } else if (!downloads.isUndefined() && !downloads.isNull()) {
            return std::nullopt;
        }
        const QJsonValue launched = o.value(QStringLiteral("launchedAt"));
        if (launched.isDouble())
            r.launchedAt = fromReferenceSeconds(launched.toDouble());
        else if (!launched.isUndefined() && !launched.isNull())
            return std::nullopt;
        // A bad identity is skipped and its file stays listed without one. Only paths in
        // `downloads` are taken, so that list has to be read before this loop.
        for (const QJsonValue &f : o.value(QStringLiteral("downloadsSeen")).toArray()) {
            const std::optional<QString> path = pathOf(f.toObject().value(QStringLiteral("url")));
            const std::optional<ItemIdentity> seen = ItemIdentity::fromJson(f);
            if (path && seen && r.downloads && r.downloads->contains(*path))
                r.downloadsSeen.insert(*path, *seen);
        }
        list << r;
    }
    return list;
}

#include "moc_RecentUpdate.cpp"
