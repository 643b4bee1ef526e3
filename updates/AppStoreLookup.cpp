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
    const QLocale::Territory territory = QLocale().territory();
    const QString code = territory == QLocale::AnyTerritory ? QString() : QLocale::territoryToCode(territory);
    return (code.isEmpty() ? QStringLiteral("DE") : code).toLower();
}

QHash<QString, Entry> lookup(const QStringList &bundleIDs, QSet<QString> *failed)
{
    QHash<QString, Entry> entries;
    const QString region = country();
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
        const auto response = UpdateNetwork::fetch(request);
        if (!response.ok()) {
            fail();
            continue;
        }
        const QJsonDocument doc = QJsonDocument::fromJson(response.body);
        const QJsonValue results = doc.object().value(u"results");
        if (!doc.isObject() || !results.isArray()) {
            fail();
            continue;
        }
        const QJsonArray list = results.toArray();
        if (!std::all_of(list.begin(), list.end(), [](const QJsonValue &v) { return v.isObject(); })) {
            fail();
            continue;
        }
        for (const QJsonValue &value : list) {
            const QJsonObject o = value.toObject();
            if (!o.value(u"bundleId").isString() || !o.value(u"version").isString())
                continue;
            Entry entry;
            entry.version = o.value(u"version").toString();
            const QJsonValue track = o.value(u"trackId");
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
            entries.insert(o.value(u"bundleId").toString(), entry);
        }
    }
    return entries;
}

} // namespace AppStoreLookup
