#pragma once

#include "AppRecords.h"
#include "MacFacts.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QUrl>

#include <optional>

class Clock;

// Homebrew's cask catalogue as a table from application file name to casks,
// downloaded at most once every 20 h into "homebrew-cask.json" in the app's
// Caches folder and loaded once per run. The catalogue is read as a stream
// and only the casks of the application names asked for are kept; names
// asked for later are read from the cache file again. Any thread; concurrent
// asks share one load.
class HomebrewIndex
{
public:
    struct Variation
    {
        std::optional<QString> version;
        std::optional<QString> url;
        bool operator==(const Variation &) const = default;
    };

    struct Cask
    {
        QString token;
        QString version;
        std::optional<QUrl> homepage;
        bool autoUpdates = false;
        QString downloadURL;
        std::optional<QString> minimumMacOS;
        std::optional<QString> requiredArch;
        QHash<QString, Variation> variations;

        // Exactly one is set: the newest version this Mac can take, or a German reason.
        struct ForMac
        {
            std::optional<QString> version;
            std::optional<QString> reason;
        };
        ForMac forThisMac(const MacFacts &mac = MacFacts::current()) const;
        bool confirmsThisMac(const MacFacts &mac = MacFacts::current()) const;
        bool operator==(const Cask &) const = default;
    };

    using Table = QHash<QString, QList<Cask>>;

    static HomebrewIndex &shared();
    // A fresh index (tests); `clock` ages the cache file (none: system clock).
    explicit HomebrewIndex(const Clock *clock = nullptr);

    // The cask that belongs to the application, loading the index first if
    // needed; `catalogueRead` is false when no catalogue could be read for
    // it (the download failed and no readable cache file was left).
    struct Lookup
    {
        std::optional<Cask> cask;
        bool catalogueRead = true;
    };
    Lookup lookup(const InstalledApp &app);
    std::optional<Cask> cask(const InstalledApp &app) { return lookup(app).cask; }
    // Makes sure the casks of these applications are at hand (the first call
    // downloads the catalogue or reads the cache); blocks while loading.
    void load(const QList<InstalledApp> &apps);
    // A new check tries the catalogue again for the keys that none could be
    // read for: a failed download is not kept for the whole run.
    void retryUnread();
    // The table's key for the application: its file name in lower case.
    static QString keyOf(const InstalledApp &app);

    // None when the bytes are not the catalogue (not a JSON array of
    // objects); `wanted` keeps only the casks of those keys (none: all).
    static std::optional<Table> parse(QByteArrayView bytes, const std::optional<QSet<QString>> &wanted = std::nullopt);
    static std::optional<Cask> choose(const QList<Cask> &casks, const std::optional<QString> &installedVersion);
    static QString cacheFile();

private:
    void loadKeys(const QSet<QString> &keys);
    // The casks of `wanted`: from a fresh cache, else downloaded (and
    // cached when whole and valid), else from an old cache; `read` tells
    // whether any of them was the catalogue.
    Table fetch(const QSet<QString> &wanted, bool *read) const;
    // None when there is no cache file; an unreadable one gives an empty
    // table; `read` tells whether the file was the catalogue.
    static std::optional<Table> readCache(const QSet<QString> &wanted, bool *read = nullptr);

    const Clock *m_clock;
    QMutex m_loading; // one load at a time; the others wait for its table
    QMutex m_mutex;   // the fields below
    Table m_table;
    QSet<QString> m_covered; // keys whose casks are in m_table (or known absent)
    QSet<QString> m_unread;  // covered keys for which no catalogue could be read
    bool m_fetched = false;
};
