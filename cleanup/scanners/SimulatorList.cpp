/*
 * Turns the JSON output of simctl into lists of devices and runtimes that can be cleaned up. Both
 * public readers first check the overall shape and give up with nullopt if it differs; after that,
 * single objects with missing or mistyped fields are skipped. An empty list therefore means the
 * output was understood and held nothing to offer, which callers must keep apart from nullopt. The
 * runtime reader needs two outputs, because a runtime counts as unused only by comparison with the
 * device table.
 */
#include "SimulatorList.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>

namespace SimulatorList {

namespace {

// Empty output is a parse error and a top-level array is no object, so both end as nullopt.
std::optional<QJsonObject> object(const QByteArray &json)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

// The "devices" object: runtime key -> list of device objects.
std::optional<QJsonObject> deviceTable(const QJsonObject &top)
{
    const QJsonValue devices = top.value(QStringLiteral("devices"));
    if (!devices.isObject())
        return std::nullopt;
    const QJsonObject table = devices.toObject();
    // The whole table is checked before any of it is used: one bad entry rejects everything. This
    // is why the readers can call toArray() and toObject() on its contents without further tests.
    for (auto it = table.begin(); it != table.end(); ++it) {
        if (!it.value().isArray())
            return std::nullopt;
        for (const QJsonValue &d : it.value().toArray()) {
            if (!d.isObject())
                return std::nullopt;
        }
    }
    return table;
}

// Internet date and time without fractional seconds, as the default ISO 8601
// reader of the platform takes it.
std::optional<QDateTime> internetDate(const QString &text)
{
    // Needed because Qt::ISODate alone is more lenient, accepting for example a text without a
    // zone, which would be read as local time. "2024-05-01T10:00:00+02:00" passes and becomes
    // 08:00 UTC; "2024-05-01T10:00:00.5Z" is refused.
    static const QRegularExpression shape(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(Z|[+-]\\d{2}:?\\d{2})$"));
    if (!shape.match(text).hasMatch())
        return std::nullopt;
    const QDateTime d = QDateTime::fromString(text, Qt::ISODate);
    // The pattern checks digits, not values, so month 13 gets this far and is refused here.
    if (!d.isValid())
        return std::nullopt;
    return d.toUTC();
}

} // namespace

std::optional<QList<Device>> unavailableDevices(const QByteArray &json)
{
    const std::optional<QJsonObject> top = object(json);
    if (!top)
        return std::nullopt;
    const std::optional<QJsonObject> table = deviceTable(*top);
    if (!table)
        return std::nullopt;
    QList<Device> out;
    for (auto it = table->begin(); it != table->end(); ++it) {
        QString label = it.key().section(QLatin1Char('.'), -1);
        label.replace(QLatin1Char('-'), QLatin1Char(' '));
        for (const QJsonValue &v : it.value().toArray()) {
            const QJsonObject d = v.toObject();
            const QJsonValue udid = d.value(QStringLiteral("udid"));
            const QJsonValue name = d.value(QStringLiteral("name"));
            const QJsonValue dataPath = d.value(QStringLiteral("dataPath"));
            if (!udid.isString() || !name.isString() || !dataPath.isString())
                continue;
            QString folder = dataPath.toString();
            // Trailing slashes go first, or the cut below would remove an empty component:
            // "/D/ABC/data/" becomes "/D/ABC/data" and then "/D/ABC". The size test keeps a lone
            // "/" intact.
            while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
                folder.chop(1);
            // The minimum of 1 keeps the root: for "/data" the last slash is at 0, and the folder
            // is "/" rather than empty.
            folder = folder.left(std::max<qsizetype>(folder.lastIndexOf(QLatin1Char('/')), 1));
            out << Device{udid.toString(), name.toString(), folder, label};
        }
    }
    return out;
}

std::optional<QList<Runtime>> unusedRuntimes(const QByteArray &runtimesJson, const QByteArray &devicesJson)
{
    const std::optional<QJsonObject> runtimes = object(runtimesJson);
    if (!runtimes)
        return std::nullopt;
    // The top level maps keys to runtime objects; a single value of another type means a different
    // format, so nothing is offered.
    for (const QJsonValue &v : *runtimes) {
        if (!v.isObject())
            return std::nullopt;
    }
    const std::optional<QJsonObject> devicesTop = object(devicesJson);
    if (!devicesTop)
        return std::nullopt;
    // Without a valid device table every runtime would look unused, so a failure here must end the
    // call instead of counting as no devices.
    const std::optional<QJsonObject> table = deviceTable(*devicesTop);
    if (!table)
        return std::nullopt;

    QList<Runtime> out;
    for (const QJsonValue &v : *runtimes) {
        const QJsonObject r = v.toObject();
        const QJsonValue identifier = r.value(QStringLiteral("identifier"));
        const QJsonValue runtimeIdentifier = r.value(QStringLiteral("runtimeIdentifier"));
        const QJsonValue deletable = r.value(QStringLiteral("deletable"));
        // A missing or non-boolean "deletable" is treated like false: the runtime is not offered.
        if (!identifier.isString() || !runtimeIdentifier.isString() || !deletable.isBool() || !deletable.toBool())
            continue;
        // The device table is keyed by runtimeIdentifier. A key that is absent and a key with an
        // empty list both give an empty array, meaning unused; a single listed device keeps the
        // runtime.
        if (!table->value(runtimeIdentifier.toString()).toArray().isEmpty())
            continue;
        Runtime out1;
        out1.identifier = identifier.toString();
        out1.version = r.value(QStringLiteral("version")).toString();
        // "com.apple.CoreSimulator.SimRuntime.iOS-16-4" is cut to "iOS-16-4" and then to "iOS".
        // Other platforms keep their own name too; the fallback serves an empty result.
        const QString platform =
            runtimeIdentifier.toString().section(QLatin1Char('.'), -1).section(QLatin1Char('-'), 0, 0);
        out1.platform = platform.isEmpty() ? QStringLiteral("Simulator") : platform;
        const QJsonValue lastUsed = r.value(QStringLiteral("lastUsedAt"));
        // An unreadable date leaves lastUsed unset but does not drop the runtime.
        if (lastUsed.isString())
            out1.lastUsed = internetDate(lastUsed.toString());
        const QJsonValue size = r.value(QStringLiteral("sizeBytes"));
        // JSON numbers arrive as doubles, and converting one outside the range of qint64 is
        // undefined. The bound lies just below its maximum of about 9.22e18. Values such as 1.5,
        // -1 or a quoted number leave the size at 0.
        if (size.isDouble() && std::floor(size.toDouble()) == size.toDouble() && size.toDouble() >= 0
            && size.toDouble() < 9.2e18)
            out1.size = qint64(size.toDouble());
        out << out1;
    }
    return out;
}

} // namespace SimulatorList
