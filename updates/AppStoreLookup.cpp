/*
 * Asks the store's lookup address for the listings of given bundle identifiers and turns its JSON
 * answers into entries. lookup() cuts the list into batches, sends one blocking request for each
 * and passes the body to entriesFrom(), which returns the entries it can read or refuses the body
 * as a whole. A refused body is treated like a failed request: the batch's identifiers go into the
 * caller's set and the loop goes on. The region is read once per lookup, so that its batches ask
 * for the same country.
 */
#include "AppStoreLookup.h"

#include "UpdateNetwork.h"
#include "UpdateSettings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QUrlQuery>

namespace AppStoreLookup {

QString country()
{
    // Without a territory the code stays empty and the fallback applies; an Austrian locale gives
    // "at".
    const QLocale::Territory territory = QLocale().territory();
    const QString code = territory == QLocale::AnyTerritory ? QString() : QLocale::territoryToCode(territory);
    return (code.isEmpty() ? QStringLiteral("DE") : code).toLower();
}

std::optional<QHash<QString, Entry>> entriesFrom(const QByteArray &body)
{
    // The JSON reader builds a node for every value: count them before it
    // runs, so that an answer of millions of tiny values is refused unread.
    if (body.size() > maxAnswer)
        return std::nullopt;
    // Every value but the outermost follows one of { [ , : so counting these outside strings
    // bounds the values: {"a":[1,2]} counts 4. An escaped quote does not end a string, so
    // separators within text stay uncounted.
    qsizetype values = 0;
    bool inString = false, escaped = false;
    for (const char c : body) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if ((c == '{' || c == '[' || c == ',' || c == ':') && ++values > maxValues) {
            return std::nullopt;
        }
    }
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    const QJsonValue results = doc.object().value(u"results");
    if (!doc.isObject() || !results.isArray())
        return std::nullopt;
    const QJsonArray list = results.toArray();
    if (!std::all_of(list.begin(), list.end(), [](const QJsonValue &v) { return v.isObject(); }))
        return std::nullopt;
    QHash<QString, Entry> entries;
    for (const QJsonValue &value : list) {
        const QJsonObject o = value.toObject();
        // An object without both strings is only skipped, while a list element that is no object
        // refuses the whole body above.
        if (!o.value(u"bundleId").isString() || !o.value(u"version").isString())
            continue;
        Entry entry;
        entry.version = o.value(u"version").toString();
        const QJsonValue track = o.value(u"trackId");
        // toInteger() gives 0 for a fraction, so 12.5 fails the comparison and the entry stays
        // without a store address.
        if (track.isDouble() && track.toDouble() == double(track.toInteger())) {
            QUrl store;
            store.setScheme(QStringLiteral("macappstore"));
            store.setHost(UpdateSettings::storePageHost());
            store.setPath(QStringLiteral("/app/id") + QString::number(track.toInteger()));
            entry.storeURL = store;
        }
        if (o.value(u"releaseNotes").isString())
            entry.releaseNotes = o.value(u"releaseNotes").toString();
        if (o.value(u"minimumOsVersion").isString())
            entry.minimumOS = o.value(u"minimumOsVersion").toString();
        entry.isMacListing = o.value(u"kind").toString() == u"mac-software";
        // With a repeated bundleId the last listing wins.
        entries.insert(o.value(u"bundleId").toString(), entry);
    }
    return entries;
}

QHash<QString, Entry> lookup(const QStringList &bundleIDs, QSet<QString> *failed)
{
    QHash<QString, Entry> entries;
    const QString region = country();
    // 120 identifiers make batches of 50, 50 and 20; an empty list sends nothing.
    for (qsizetype start = 0; start < bundleIDs.size(); start += 50) {
        const QStringList batch = bundleIDs.mid(start, 50);
        const auto fail = [&] {
            if (failed)
                for (const QString &id : batch)
                    failed->insert(id);
        };
        QUrl url(UpdateSettings::lookupEndpoint());
        if (!url.isValid()) {
            fail();
            continue;
        }
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("bundleId"), batch.join(u','));
        query.addQueryItem(QStringLiteral("country"), region);
        query.addQueryItem(QStringLiteral("entity"), QStringLiteral("macSoftware"));
        url.setQuery(query);
        UpdateNetwork::Request request;
        request.url = url;
        UpdateNetwork::Limits limits = UpdateNetwork::config().update;
        limits.maxBytes = std::min(limits.maxBytes, maxAnswer);
        request.limits = limits;
        const auto response = UpdateNetwork::fetch(request);
        if (!response.ok()) {
            fail();
            continue;
        }
        // An identifier the store does not list is no failure: it is missing from the result and
        // not put into `failed`.
        const auto answer = entriesFrom(response.body);
        if (!answer) {
            fail();
            continue;
        }
        for (auto it = answer->cbegin(); it != answer->cend(); ++it)
            entries.insert(it.key(), it.value());
    }
    return entries;
}

} // namespace AppStoreLookup
