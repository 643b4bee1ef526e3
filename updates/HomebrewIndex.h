#pragma once

#include "AppRecords.h"
#include "MacFacts.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <QUrl>

#include <future>
#include <optional>

class Clock;

// Homebrew's cask catalogue as a table from application file name to casks,
// downloaded at most once every 20 h into "homebrew-cask.json" in the app's
// Caches folder and loaded once per run. Any thread; concurrent first asks
// share one load.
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

    // The cask that belongs to the application, loading the index first if needed.
    std::optional<Cask> cask(const InstalledApp &app);
    // The table, loading it once.
    Table table();

    // None when the bytes are not the catalogue (not a JSON array of objects).
    static std::optional<Table> parse(const QByteArray &bytes);
    static std::optional<Cask> choose(const QList<Cask> &casks, const std::optional<QString> &installedVersion);
    static QString cacheFile();

private:
    // The table; `toSave` gets a freshly downloaded catalogue for the cache.
    Table fetch(QByteArray *toSave) const;
    static void save(const QByteArray &bytes);

    const Clock *m_clock;
    QMutex m_mutex;
    std::optional<std::shared_future<Table>> m_loading;
};
