#include "HomebrewIndex.h"

#include "Clock.h"
#include "Paths.h"
#include "PropertyList.h"
#include "UpdateNetwork.h"
#include "UpdateSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace {

constexpr qint64 freshSeconds = 72'000;

std::optional<QString> textOf(const QJsonValue &v)
{
    return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
}

HomebrewIndex::Cask caskFrom(const QJsonObject &o)
{
    HomebrewIndex::Cask cask;
    cask.token = o.value(u"token").toString();
    cask.version = o.value(u"version").toString();
    if (const auto homepage = textOf(o.value(u"homepage"))) {
        const QUrl url(*homepage);
        if (url.isValid() && !url.isEmpty())
            cask.homepage = url;
    }
    cask.autoUpdates = o.value(u"auto_updates").isBool() && o.value(u"auto_updates").toBool();
    cask.downloadURL = o.value(u"url").toString();
    const QJsonObject depends = o.value(u"depends_on").toObject();
    const QJsonValue atLeast = depends.value(u"macos").toObject().value(u">=");
    std::optional<VersionNumber> lowest;
    for (const QJsonValue &v : atLeast.toArray()) {
        const auto version = VersionNumber::parse(textOf(v));
        if (version && (!lowest || *version < *lowest)) {
            lowest = version;
            cask.minimumMacOS = v.toString();
        }
    }
    if (depends.value(u"arch").isArray()) {
        QStringList types;
        for (const QJsonValue &v : depends.value(u"arch").toArray())
            if (const auto type = textOf(v.toObject().value(u"type")))
                types << *type;
        if (types.size() == 1)
            cask.requiredArch = types.first();
    }
    const QJsonObject variations = o.value(u"variations").toObject();
    for (auto it = variations.begin(); it != variations.end(); ++it)
        if (it->isObject())
            cask.variations.insert(it.key(), {textOf(it->toObject().value(u"version")), textOf(it->toObject().value(u"url"))});
    return cask;
}

bool containsAny(const QString &text, std::initializer_list<const char *> words)
{
    for (const char *w : words)
        if (text.contains(QLatin1String(w)))
            return true;
    return false;
}

} // namespace

HomebrewIndex &HomebrewIndex::shared()
{
    static HomebrewIndex index;
    return index;
}

HomebrewIndex::HomebrewIndex(const Clock *clock) : m_clock(clock) {}

QString HomebrewIndex::cacheFile()
{
    return Paths::appCaches() + QStringLiteral("/homebrew-cask.json");
}

std::optional<HomebrewIndex::Table> HomebrewIndex::parse(const QByteArray &bytes)
{
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (!doc.isArray())
        return std::nullopt;
    const QJsonArray entries = doc.array();
    Table table;
    for (const QJsonValue &entry : entries) {
        if (!entry.isObject())
            return std::nullopt;
        const QJsonObject o = entry.toObject();
        if (!o.value(u"token").isString() || !o.value(u"version").isString() || o.value(u"version").toString() == u"latest")
            continue;
        const Cask cask = caskFrom(o);
        for (const QJsonValue &artifact : o.value(u"artifacts").toArray()) {
            for (const QJsonValue &app : artifact.toObject().value(u"app").toArray())
                if (app.isString())
                    table[app.toString().toLower()].append(cask);
        }
    }
    return table;
}

HomebrewIndex::Table HomebrewIndex::fetch(QByteArray *toSave) const
{
    const Clock &clock = m_clock ? *m_clock : Clock::system();
    const QString file = cacheFile();
    const QFileInfo info(file);
    const auto readCache = [&]() -> std::optional<Table> {
        const QByteArray bytes = PropertyList::readRegularFile(file, UpdateNetwork::config().large.maxBytes);
        if (bytes.isEmpty())
            return std::nullopt;
        return parse(bytes).value_or(Table());
    };
    if (info.isFile() && info.lastModified().secsTo(clock.now()) < freshSeconds) {
        if (auto table = readCache())
            return *table;
    }
    auto response = UpdateNetwork::largeData(QUrl(UpdateSettings::caskIndexURL()));
    // Only a body that is the catalogue replaces the cache: a portal page
    // answering 200 must not empty the index for the next 20 hours.
    if (response.ok()) {
        if (auto table = parse(response.body)) {
            *toSave = std::move(response.body);
            return *table;
        }
    }
    return readCache().value_or(Table());
}

void HomebrewIndex::save(const QByteArray &bytes)
{
    const QString file = cacheFile();
    QDir().mkpath(QFileInfo(file).path());
    QSaveFile out(file);
    if (out.open(QIODevice::WriteOnly)) {
        out.write(bytes);
        out.commit();
    }
}

HomebrewIndex::Table HomebrewIndex::table()
{
    std::shared_future<Table> loading;
    std::optional<std::promise<Table>> mine;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_loading) {
            mine.emplace();
            m_loading = mine->get_future().share();
        }
        loading = *m_loading;
    }
    // The first asker loads outside the lock; the others wait for its result,
    // not for the cache file, which the loader writes after handing it out.
    if (mine) {
        QByteArray toSave;
        mine->set_value(fetch(&toSave));
        if (!toSave.isEmpty())
            save(toSave);
    }
    return loading.get();
}

std::optional<HomebrewIndex::Cask> HomebrewIndex::cask(const InstalledApp &app)
{
    const Table all = table();
    return choose(all.value(QFileInfo(app.url).fileName().toLower()), app.version);
}

std::optional<HomebrewIndex::Cask> HomebrewIndex::choose(const QList<Cask> &casks,
                                                         const std::optional<QString> &installedVersion)
{
    QList<Cask> kept;
    for (const Cask &c : casks) {
        QStringList pieces = c.token.split(u'@', Qt::SkipEmptyParts);
        if (!pieces.isEmpty())
            pieces.removeFirst();
        const QString suffix = pieces.join(QString()).toLower();
        if (!containsAny(suffix, {"beta", "nightly", "dev", "preview", "canary", "alpha", "rc", "insider", "test"}))
            kept << c;
    }
    if (kept.isEmpty())
        return std::nullopt;
    const auto major = [](const std::optional<QString> &text) -> std::optional<qint64> {
        const auto v = VersionNumber::parse(text);
        return v ? std::optional<qint64>(v->parts.first()) : std::nullopt;
    };
    const auto installedMajor = major(installedVersion);
    for (const Cask &c : kept)
        if (major(c.version) == installedMajor)
            return c;
    for (const Cask &c : kept)
        if (!c.token.contains(u'@'))
            return c;
    return kept.first();
}

HomebrewIndex::Cask::ForMac HomebrewIndex::Cask::forThisMac(const MacFacts &mac) const
{
    const QString appleChipReason = QCoreApplication::translate("HomebrewIndex", "Die neueste Version (%1) gibt es nur für Macs mit Apple-Chip.").arg(version);
    if (const auto minimum = VersionNumber::parse(minimumMacOS); minimum && mac.macOSVersion < *minimum)
        return {std::nullopt, QCoreApplication::translate("HomebrewIndex", "Die neueste Version (%1) braucht macOS %2 oder neuer.").arg(version, *minimumMacOS)};
    if (requiredArch == u"arm" && !mac.isAppleSilicon)
        return {std::nullopt, appleChipReason};
    if (requiredArch == u"intel" && mac.isAppleSilicon)
        return {std::nullopt, QCoreApplication::translate("HomebrewIndex", "Die neueste Version (%1) gibt es nur für Intel-Macs.").arg(version)};
    std::optional<Variation> chosen;
    const QString prefix = mac.isAppleSilicon ? QStringLiteral("arm64_") : QString();
    if (mac.codename && variations.contains(prefix + *mac.codename)) {
        chosen = variations.value(prefix + *mac.codename);
    } else {
        QStringList names;
        for (auto it = variations.begin(); it != variations.end(); ++it)
            if (!it.key().contains(u"linux") && it.key().startsWith(u"arm64_") == mac.isAppleSilicon)
                names << it.key();
        std::sort(names.begin(), names.end());
        if (!names.isEmpty())
            chosen = variations.value(names.first());
    }
    if (!mac.isAppleSilicon && (!chosen || !chosen->url)) {
        const QString url = downloadURL.toLower();
        if (containsAny(url, {"arm64", "aarch64", "apple-silicon", "applesilicon", "-arm.", "_arm.", "/arm/"})
            && !url.contains(u"universal"))
            return {std::nullopt, appleChipReason};
    }
    return {chosen && chosen->version ? chosen->version : std::optional<QString>(version), std::nullopt};
}

bool HomebrewIndex::Cask::confirmsThisMac(const MacFacts &mac) const
{
    if (mac.codename && variations.contains((mac.isAppleSilicon ? QStringLiteral("arm64_") : QString()) + *mac.codename))
        return true;
    const auto minimum = VersionNumber::parse(minimumMacOS);
    if (!minimum || mac.macOSVersion < *minimum)
        return false;
    if (requiredArch)
        return *requiredArch == (mac.isAppleSilicon ? u"arm" : u"intel");
    const QString url = downloadURL.toLower();
    return mac.isAppleSilicon ? containsAny(url, {"arm64", "aarch64", "apple-silicon", "universal"})
                              : containsAny(url, {"x86_64", "x64", "intel", "universal"});
}
