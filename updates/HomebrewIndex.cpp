/*
 * Maps an installed application's file name to casks of the Homebrew catalogue and picks the one
 * that suits the installed version; a cask then judges whether a given Mac can take it. A lookup
 * makes a key, loadKeys fills the shared table for keys not yet covered, from the cache file or a
 * download, and choose selects among the casks found. m_loading is taken before m_mutex and spans
 * a whole load, while m_mutex guards the fields only briefly, so no download or parse runs under
 * it. The read flag travels up to lookup and separates a missing cask from a missing catalogue.
 */
#include "HomebrewIndex.h"

#include "CaskIndexReader.h"
#include "Clock.h"
#include "Paths.h"
#include "UpdateNetwork.h"
#include "UpdateSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryFile>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// 72000 / 3600 is 20 hours. The comparison in fetch is strict, so a file exactly that old is
// downloaded anew.
constexpr qint64 freshSeconds = 72'000;
constexpr qint64 cachePiece = 1024 * 1024;

// Keeps a missing or non-string value apart from an empty string, which toString() alone would
// not.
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
    // The list may name several versions; the lowest sets the floor, compared as version numbers
    // and not as text. From "12" and "11" the cask keeps "11", in the catalogue's own spelling.
    // Entries that do not parse are passed over.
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
        // Only a single named type is a restriction. A cask listing both arm and intel runs on
        // either, so requiredArch stays empty.
        if (types.size() == 1)
            cask.requiredArch = types.first();
    }
    // A variation without its own version or url keeps that field empty, which lets forThisMac
    // fall back on the cask's main values.
    const QJsonObject variations = o.value(u"variations").toObject();
    for (auto it = variations.begin(); it != variations.end(); ++it)
        if (it->isObject())
            cask.variations.insert(it.key(), {textOf(it->toObject().value(u"version")), textOf(it->toObject().value(u"url"))});
    return cask;
}

// One entry of the catalogue into the table, under each of its application
// names (only the wanted ones when there is a filter).
void addEntry(HomebrewIndex::Table &table, const QJsonObject &o, const std::optional<QSet<QString>> &wanted)
{
    // The version "latest" holds no number to compare with an installed one, so such entries never
    // reach the table.
    if (!o.value(u"token").isString() || !o.value(u"version").isString() || o.value(u"version").toString() == u"latest")
        return;
    const HomebrewIndex::Cask cask = caskFrom(o);
    for (const QJsonValue &artifact : o.value(u"artifacts").toArray()) {
        for (const QJsonValue &app : artifact.toObject().value(u"app").toArray()) {
            if (!app.isString())
                continue;
            // The key must be formed as in keyOf, or lookups would miss it. Several casks can
            // share a key; they stay in catalogue order, which decides ties in choose.
            const QString key = app.toString().toLower();
            if (!wanted || wanted->contains(key))
                table[key].append(cask);
        }
    }
}

// The search is case-sensitive and the words are lower case, so callers pass text already lowered.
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

std::optional<HomebrewIndex::Table> HomebrewIndex::parse(QByteArrayView bytes, const std::optional<QSet<QString>> &wanted)
{
    Table table;
    // The reader hands over entries while it is being fed, so the table may be partly filled when
    // a later byte is refused. It is returned only after both add and finish succeed.
    CaskIndexReader reader(wanted, [&](const QJsonObject &o) { addEntry(table, o, wanted); });
    if (!reader.add(bytes) || !reader.finish())
        return std::nullopt;
    return table;
}

std::optional<HomebrewIndex::Table> HomebrewIndex::readCache(const QSet<QString> &wanted, bool *read)
{
    if (read)
        *read = false;
    // As PropertyList::readRegularFile: no FIFO to wait on, no planted link,
    // at most the size cap; read in pieces so that the file never sits in memory whole.
    const int fd = ::open(QFile::encodeName(cacheFile()).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return std::nullopt;
    struct stat st{};
    QFile f;
    // The type is checked on the open descriptor and not on the path, so the file tested is the
    // very file read, even if the name is replaced in between.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    Table table;
    CaskIndexReader reader(wanted, [&](const QJsonObject &o) { addEntry(table, o, wanted); });
    const qint64 cap = UpdateNetwork::config().large.maxBytes;
    qint64 total = 0;
    bool ok = true;
    QByteArray piece(qsizetype(std::min<qint64>(cap, cachePiece)), Qt::Uninitialized);
    while (total < cap) {
        const qint64 n = f.read(piece.data(), std::min<qint64>(piece.size(), cap - total));
        if (n <= 0)
            break;
        total += n;
        if (ok && !reader.add(QByteArrayView(piece.constData(), n)))
            ok = false;
    }
    // An empty file counts as no cache at all, without the warning given for a refused one.
    if (total == 0)
        return std::nullopt;
    if (!ok || !reader.finish()) {
        qWarning("HomebrewIndex: cached catalogue refused: %s", qPrintable(reader.error()));
        return Table();
    }
    if (read)
        *read = true;
    return table;
}

HomebrewIndex::Table HomebrewIndex::fetch(const QSet<QString> &wanted, bool *read) const
{
    const Clock &clock = m_clock ? *m_clock : Clock::system();
    const QString file = cacheFile();
    const QFileInfo info(file);
    *read = false;
    // Age is taken from the file's modification time. The flag is checked as well as the table,
    // because a refused file yields an empty table that would otherwise pass for a catalogue
    // without matches.
    if (info.isFile() && info.lastModified().secsTo(clock.now()) < freshSeconds) {
        // A refused cache file is no catalogue: the download is tried.
        if (auto table = readCache(wanted, read); table && *read)
            return *table;
    }
    // The download goes into a new file beside the cache as it arrives, and
    // the reader follows that file on a thread of its own: a reader slower
    // than the network never lets the catalogue pile up in memory. Only a
    // body that is the whole catalogue replaces the cache: a portal page
    // answering 200 must not empty the index for the next 20 hours.
    Table table;
    CaskIndexReader reader(wanted, [&](const QJsonObject &o) { addEntry(table, o, wanted); });
    QDir().mkpath(info.path());
    // The temporary file sits in the cache's own folder because rename cannot move a file across
    // file systems. It deletes itself unless auto-removal is switched off below.
    QTemporaryFile out(file + QStringLiteral(".XXXXXX"));
    QFile in;
    // The duplicated descriptor shares its file offset with the writer's. The follower uses only
    // this descriptor and never the QTemporaryFile object, which stays with the downloading side.
    const bool saving = out.open() && in.open(out.handle() >= 0 ? ::dup(out.handle()) : -1, QIODevice::ReadOnly,
                                              QFileDevice::AutoCloseHandle);
    if (!saving) {
        // Without a file to follow, the reader takes the pieces as they come.
        const auto response = UpdateNetwork::largeData(QUrl(UpdateSettings::caskIndexURL()),
                                                       [&](QByteArrayView piece) { return reader.add(piece); });
        if (response.ok() && reader.finish()) {
            *read = true;
            return table;
        }
    } else {
        // The mutex guards written and ended. refused is atomic because the writer checks it
        // without the lock. Until the join, reader and table belong to the follower alone.
        std::mutex mutex;
        std::condition_variable arrived;
        qint64 written = 0;
        bool ended = false;
        std::atomic<bool> refused = false;
        std::thread follower([&] {
            QByteArray piece(qsizetype(cachePiece), Qt::Uninitialized);
            qint64 read = 0;
            for (;;) {
                qint64 upTo = 0;
                {
                    std::unique_lock lock(mutex);
                    arrived.wait(lock, [&] { return ended || written > read; });
                    // Equal counts after the wait mean that the download has ended and everything
                    // was parsed. If bytes are left when ended is set, they are read first and the
                    // next round returns.
                    if (written == read)
                        return;
                    // The count is copied so that reading and parsing run without the lock and do
                    // not hold up the writer. With 2.5 MiB waiting, the loop below takes pieces of
                    // 1, 1 and 0.5 MiB.
                    upTo = written;
                }
                while (read < upTo) {
                    // pread: the writer's offset on the shared file stays its own.
                    const qint64 n = ::pread(in.handle(), piece.data(), size_t(std::min<qint64>(piece.size(), upTo - read)), read);
                    // Bytes up to upTo have already been flushed, so even a read of zero is a
                    // failure here and not the end of the file.
                    if (n <= 0 || !reader.add(QByteArrayView(piece.constData(), n))) {
                        refused = true;
                        return;
                    }
                    read += n;
                }
            }
        });
        const auto response = UpdateNetwork::largeData(QUrl(UpdateSettings::caskIndexURL()), [&](QByteArrayView piece) {
            // The flush must come before written grows: the follower reads through the descriptor
            // and cannot see bytes still in QFile's buffer.
            if (refused || out.write(piece.data(), piece.size()) != piece.size() || !out.flush())
                return false;
            {
                std::lock_guard lock(mutex);
                written += piece.size();
            }
            arrived.notify_one();
            return true;
        });
        {
            // Set however the download went. Without it the follower would wait forever and the
            // join would never return.
            std::lock_guard lock(mutex);
            ended = true;
        }
        arrived.notify_one();
        follower.join();
        // finish comes after the join, when no other thread touches the reader. It is skipped for
        // a failed response or a refused body, so neither can replace the cache.
        if (response.ok() && !refused && reader.finish()) {
            // rename(2) replaces the old cache in one step.
            out.close();
            // Switched off before the rename so that the destructor leaves the new cache alone. If
            // the rename fails, the temporary file is removed by hand; the table is returned
            // either way, since the parse succeeded.
            out.setAutoRemove(false);
            if (::rename(QFile::encodeName(out.fileName()).constData(), QFile::encodeName(file).constData()) != 0)
                out.remove();
            *read = true;
            return table;
        }
    }
    if (!reader.error().isEmpty())
        qWarning("HomebrewIndex: downloaded catalogue refused: %s", qPrintable(reader.error()));
    // Last resort, with no check of age: an old catalogue is preferred to none. readCache sets the
    // flag anew.
    return readCache(wanted, read).value_or(Table());
}

QString HomebrewIndex::keyOf(const InstalledApp &app)
{
    // A path ending in "/Editor.app" gives "editor.app"; the folder plays no part.
    return QFileInfo(app.url).fileName().toLower();
}

void HomebrewIndex::load(const QList<InstalledApp> &apps)
{
    // The keys are gathered first so that one pass over the catalogue serves all the applications.
    QSet<QString> keys;
    for (const InstalledApp &app : apps)
        keys.insert(keyOf(app));
    loadKeys(keys);
}

void HomebrewIndex::loadKeys(const QSet<QString> &keys)
{
    const auto missing = [&] {
        QMutexLocker lock(&m_mutex);
        QSet<QString> out;
        for (const QString &key : keys)
            if (!m_covered.contains(key))
                out.insert(key);
        return out;
    };
    if (missing().isEmpty())
        return;
    // The first asker loads; the others wait here and mostly find their keys covered.
    QMutexLocker loading(&m_loading);
    // Asked again under m_loading, because the thread that held it before may have loaded the same
    // keys.
    const QSet<QString> wanted = missing();
    if (wanted.isEmpty())
        return;
    bool fetched = false;
    {
        QMutexLocker lock(&m_mutex);
        fetched = m_fetched;
    }
    // The catalogue is fetched once per run; keys asked for later come from its cache file.
    bool read = false;
    const Table found = fetched ? readCache(wanted, &read).value_or(Table()) : fetch(wanted, &read);
    QMutexLocker lock(&m_mutex);
    // Stays false until a catalogue was really read, so a later load after a failure goes through
    // fetch again and may download.
    m_fetched = m_fetched || read;
    for (auto it = found.begin(); it != found.end(); ++it)
        m_table.insert(it.key(), it.value());
    // All wanted keys are marked, including those without a cask: their empty result is then final
    // and starts no new load. Keys of a failed load are covered too, until retryUnread releases
    // them.
    m_covered += wanted;
    if (!read)
        m_unread += wanted;
}

void HomebrewIndex::retryUnread()
{
    QMutexLocker lock(&m_mutex);
    m_covered -= m_unread;
    m_unread.clear();
}

HomebrewIndex::Lookup HomebrewIndex::lookup(const InstalledApp &app)
{
    const QString key = keyOf(app);
    loadKeys({key});
    QList<Cask> casks;
    bool read = true;
    {
        QMutexLocker lock(&m_mutex);
        // The list is copied out under the lock, so choose works on its own data while other
        // threads may insert.
        casks = m_table.value(key);
        read = !m_unread.contains(key);
    }
    return {choose(casks, app.version), read};
}

std::optional<HomebrewIndex::Cask> HomebrewIndex::choose(const QList<Cask> &casks,
                                                         const std::optional<QString> &installedVersion)
{
    QList<Cask> kept;
    for (const Cask &c : casks) {
        // Only the part after the @ is tested: "editor@beta" is dropped, while "editor@2" and a
        // plain "betterzip" stay.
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
    // An installed 2.4 gets "editor@2" at 2.9 before "editor" at 3.1. Two empty optionals are
    // equal, so without a readable installed version the first cask whose own version has no
    // number matches.
    for (const Cask &c : kept)
        if (major(c.version) == installedMajor)
            return c;
    // Without a matching major version, the plain token goes before versioned ones, then catalogue
    // order decides.
    for (const Cask &c : kept)
        if (!c.token.contains(u'@'))
            return c;
    return kept.first();
}

HomebrewIndex::Cask::ForMac HomebrewIndex::Cask::forThisMac(const MacFacts &mac) const
{
    const QString appleChipReason = QCoreApplication::translate("HomebrewIndex", "Die neueste Version (%1) gibt es nur für Macs mit Apple-Chip.").arg(version);
    // The refusals run from the system version to the processor, and the first that applies gives
    // the reason. A minimum that yields no version number refuses nobody.
    if (const auto minimum = VersionNumber::parse(minimumMacOS); minimum && mac.macOSVersion < *minimum)
        return {std::nullopt, QCoreApplication::translate("HomebrewIndex", "Die neueste Version (%1) braucht macOS %2 oder neuer.").arg(version, *minimumMacOS)};
    if (requiredArch == u"arm" && !mac.isAppleSilicon)
        return {std::nullopt, appleChipReason};
    if (requiredArch == u"intel" && mac.isAppleSilicon)
        return {std::nullopt, QCoreApplication::translate("HomebrewIndex", "Die neueste Version (%1) gibt es nur für Intel-Macs.").arg(version)};
    std::optional<Variation> chosen;
    const QString prefix = mac.isAppleSilicon ? QStringLiteral("arm64_") : QString();
    // Keys carry a prefix for Apple chips: codename "sonoma" is sought as "arm64_sonoma" there and
    // as "sonoma" on Intel.
    if (mac.codename && variations.contains(prefix + *mac.codename)) {
        chosen = variations.value(prefix + *mac.codename);
    } else {
        QStringList names;
        for (auto it = variations.begin(); it != variations.end(); ++it)
            if (!it.key().contains(u"linux") && it.key().startsWith(u"arm64_") == mac.isAppleSilicon)
                names << it.key();
        // QHash has no fixed order, so sorting makes the fallback repeatable. On Intel, "ventura"
        // and "monterey" give "monterey": first by alphabet, not by age.
        std::sort(names.begin(), names.end());
        if (!names.isEmpty())
            chosen = variations.value(names.first());
    }
    // The main address counts for an Intel Mac only if no variation brings its own. A name with
    // "arm64" is then refused, unless it also says "universal".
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
    // Asks for positive evidence, where forThisMac only looks for obstacles. A variation for
    // exactly this system and processor is enough, even before the minimum is looked at.
    if (mac.codename && variations.contains((mac.isAppleSilicon ? QStringLiteral("arm64_") : QString()) + *mac.codename))
        return true;
    const auto minimum = VersionNumber::parse(minimumMacOS);
    if (!minimum || mac.macOSVersion < *minimum)
        return false;
    if (requiredArch)
        return *requiredArch == (mac.isAppleSilicon ? u"arm" : u"intel");
    // With no required processor, the address has to name a fitting one. A plain "editor.dmg"
    // confirms nothing, though forThisMac may still offer its version.
    const QString url = downloadURL.toLower();
    return mac.isAppleSilicon ? containsAny(url, {"arm64", "aarch64", "apple-silicon", "universal"})
                              : containsAny(url, {"x86_64", "x64", "intel", "universal"});
}
