#pragma once

#include "AppRecords.h"
#include "RemovalReport.h"
#include "Remover.h"

#include <QHash>
#include <QSet>
#include <QList>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <optional>

// The installed applications the user sees: the name-sorted list, the scan
// state, sizes measured one at a time in the background, and the removal
// reports not yet closed. One instance, made by the application object; GUI
// thread only. Scans and measurements run on workers and come back here.
class AppLibrary : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY isScanningChanged FINAL)
    Q_PROPERTY(bool hasScanned READ hasScanned NOTIFY hasScannedChanged FINAL)
    Q_PROPERTY(int installedCount READ installedCount NOTIFY installedCountChanged FINAL)
    Q_PROPERTY(QString requestedApp READ requestedApp WRITE setRequestedApp NOTIFY requestedAppChanged FINAL)

public:
    // What the library uses; tests replace them. Defaults: AppScanner::scan,
    // DiskSize::of, InstalledApp::fromBundle, Remover::openRemovals (on the
    // scan's worker) and Remover::closeRemoval.
    struct Services
    {
        std::function<QList<InstalledApp>(bool includeAppleApps)> scan;
        std::function<qint64(const QString &path)> measure;
        std::function<std::optional<InstalledApp>(const QString &path)> read;
        std::function<QList<Remover::OpenRemoval>()> openRemovals;
        std::function<void(const InstalledApp &app)> closeRemoval;
    };

    explicit AppLibrary(QObject *parent = nullptr);
    AppLibrary(Services services, QObject *parent = nullptr);
    ~AppLibrary() override;

    const QList<InstalledApp> &apps() const { return m_apps; }
    bool isScanning() const { return m_isScanning; }
    bool hasScanned() const { return m_hasScanned; }
    QString requestedApp() const { return m_requestedApp; }
    void setRequestedApp(const QString &url);
    const QHash<QString, RemovalReport> &removals() const { return m_removals; }

    // Rescans; while a scan runs, returns at once and changes nothing. A
    // removal from before this run that was neither finished nor wholly
    // undone (read back from its record) is listed again with its app, even
    // when the bundle lies in the Trash: once, at the first scan that finds
    // its record; from then on it is a report like one made in this run.
    void refresh(bool includeAppleApps);
    // The Apple-apps value of the last finished scan; none before the first.
    // A screen compares it with its setting to catch a change that came
    // while a scan ran.
    std::optional<bool> lastScanIncludedAppleApps() const { return m_lastScanAppleApps; }
    // Entries whose bundle was not removed by a report still open.
    int installedCount() const;
    // The entry of that bundle (the path is standardized first).
    std::optional<InstalledApp> app(const QString &url) const;
    // A bundle the user dropped onto the list: the listed entry, or a new one
    // appended at once without a size (measured in the background, so the
    // GUI thread never walks the bundle); none where no user-installed app
    // may live, for a non-bundle and for this app itself.
    std::optional<InstalledApp> adopt(const QString &url);
    // What adopt() would take, without taking it: the listed entry or the
    // bundle's record (no size); none where adopt() gives none.
    std::optional<InstalledApp> adoptable(const QString &url) const;
    void markRemoved(const InstalledApp &app, const RemovalReport &report);
    // The user closed the report: its record on disk goes too.
    void finish(const InstalledApp &app);
    void didRestore(const InstalledApp &app);

    // True while a background size measurement is planned or running.
    bool isMeasuring() const { return m_measuring; }

    // Another version of the bundle lies at `url` now (an update or the
    // restore of the previous one): its entry is read again and its size
    // measured anew in the background, and a measurement of the old bundle
    // still running is not kept. An app the list does not hold is left alone.
    void bundleChanged(const QString &url);

signals:
    void appsChanged();
    void isScanningChanged();
    void hasScannedChanged();
    void installedCountChanged();
    void requestedAppChanged();
    void removalsChanged();
    void refreshed();
    void sizesLoaded();

private:
    void setApps(QList<InstalledApp> apps);
    void setScanning(bool value);
    void notifyCount();
    void loadSizes();
    void startSizeRound();
    void measureNext(quint64 generation, QStringList urls);

    Services m_services;
    QList<InstalledApp> m_apps;
    bool m_isScanning = false;
    bool m_hasScanned = false;
    std::optional<bool> m_lastScanAppleApps;
    QString m_requestedApp;
    QHash<QString, RemovalReport> m_removals;
    QSet<QString> m_seenRemovals; // apps whose removal record this run already took up
    QThreadPool m_scanPool;
    QThreadPool m_sizePool; // one thread: sizes are measured one after another
    quint64 m_sizeGeneration = 0;
    bool m_measuring = false;
    bool m_inFlight = false;
    int m_lastCount = 0;
    // Bundles changed since they were last read, with a count per bundle so
    // that a measurement begun before a change is not kept.
    QHash<QString, quint64> m_changedBundles;
};
