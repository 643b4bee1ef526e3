#include "InstallRun.h"

#include "Clock.h"
#include "Download.h"
#include "Extraction.h"
#include "PropertyList.h"
#include "Restore.h"
#include "RunCancel.h"
#include "RunningApps.h"
#include "Verification.h"
#include "VersionNumber.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>
#include <QUuid>
#include <QtConcurrent>

#include <sys/stat.h>

namespace UpdateInstaller {

namespace {

// The run's own folder: made new (never an existing one), readable by this
// user only, and removed with everything in it whatever the outcome.
class WorkFolder
{
public:
    WorkFolder()
    {
        const QString path = QDir::tempPath() + QStringLiteral("/Quorvel-Update-")
            + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        const QByteArray p = QFile::encodeName(path);
        if (::mkdir(p.constData(), 0700) == 0 && ::chmod(p.constData(), 0700) == 0)
            m_path = path;
    }
    ~WorkFolder()
    {
        if (!m_path.isEmpty())
            UpdateSafety::removeItem(m_path);
    }
    WorkFolder(const WorkFolder &) = delete;
    WorkFolder &operator=(const WorkFolder &) = delete;
    const QString &path() const { return m_path; }

private:
    QString m_path;
};

// Asked where nothing outside the work folder has changed yet: a run the app's
// quit ended stops there.
std::optional<Outcome> endedByQuit()
{
    if (!RunCancel::requested())
        return std::nullopt;
    return Outcome::failed(QCoreApplication::translate("UpdateInstaller", "Das Update wurde abgebrochen, weil Quorvel beendet wird. Es wurde nichts verändert."),
                           false);
}

// Every stage's error ends the run as its outcome.
Outcome failed(const InstallError &error)
{
    Outcome outcome = Outcome::failed(error.message, error.isVerification);
    outcome.bundleChanged = error.bundleChanged;
    return outcome;
}
Outcome failed(const QString &message) { return Outcome::failed(message, false); }

std::optional<qint64> sizeOf(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return qint64(st.st_size);
}

QString versionOf(const QString &bundle, const UpdateInfo &info)
{
    const std::optional<QVariantMap> plist = PropertyList::readDictionary(bundle + QStringLiteral("/Contents/Info.plist"));
    const QVariant v = plist ? plist->value(QStringLiteral("CFBundleShortVersionString")) : QVariant();
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    return info.latestVersion.value_or(QStringLiteral("neu"));
}

// Whether the bundle's own version is the one the user confirmed: the feed
// names either the version or the build.
bool holdsConfirmed(const UpdateSafety::BundleVersion &found, const QString &confirmed)
{
    if (found.version == confirmed || found.build == confirmed)
        return true;
    const auto wanted = VersionNumber::parse(confirmed);
    const auto version = VersionNumber::parse(found.version);
    return wanted && version && *wanted == *version;
}

bool isPackageFile(const QString &path)
{
    const QString extension = QFileInfo(path).suffix().toLower();
    return extension == QLatin1String("pkg") || extension == QLatin1String("mpkg");
}

Outcome installApp(const UpdateInfo &info, const DownloadedFile &file, const QString &work, bool dryRun,
                   bool skipVerification, const StepCallback &step, const InstallEnvironment &env)
{
    InstallError error;
    const std::optional<QString> bundle =
        extractApp(file.path, work, QFileInfo(info.app.url).fileName(), info.app.bundleID, &error);
    if (!bundle)
        return failed(error);
    if (const std::optional<InstallError> rejected = verifyApp(*bundle, info.app, skipVerification))
        return failed(*rejected);
    const QString version = versionOf(*bundle, info);
    if (dryRun)
        return Outcome::installed(version + QCoreApplication::translate("UpdateInstaller", " (Probelauf – nichts ersetzt)"));
    if (const std::optional<Outcome> ended = endedByQuit())
        return *ended;
    // The user agreed to the version the feed announced; a signed archive of
    // another one is asked about again before anything is replaced.
    const UpdateSafety::BundleVersion found = UpdateSafety::bundleVersion(*bundle);
    if (info.latestVersion && !holdsConfirmed(found, *info.latestVersion)) {
        Outcome other = failed(QCoreApplication::translate("UpdateInstaller", "Das geladene Update enthält Version %1, nicht %2 wie angekündigt – es wurde nichts ersetzt.")
                                   .arg(found.shown(), *info.latestVersion));
        other.foundVersion = found.shown();
        return other;
    }
    std::optional<QString> trashed;
    if (const std::optional<InstallError> swapFailed = swapIn(*bundle, info.app, skipVerification, step, env, &trashed))
        return failed(*swapFailed);
    return Outcome::installed(version);
}

Outcome handOff(const UpdateInfo &info, const DownloadedFile &file, const QString &work, bool isSigned, bool dryRun,
                bool skipVerification, const StepCallback &step, const InstallEnvironment &env)
{
    InstallError error;
    std::optional<QString> package = isPackageFile(file.path) ? std::optional<QString>(file.path)
                                                              : extractPackage(file.path, work, &error);
    if (!package)
        return failed(error);
    if (!skipVerification) {
        if (const std::optional<InstallError> rejected = verifyPackage(*package, isSigned ? std::nullopt : info.app.teamID))
            return failed(*rejected);
    }
    if (dryRun)
        return Outcome::installed(info.latestVersion.value_or(QStringLiteral("neu"))
                                  + QCoreApplication::translate("UpdateInstaller", " (Probelauf – Paket geprüft, nichts installiert)"));

    if (const std::optional<Outcome> ended = endedByQuit())
        return *ended;
    step(Step::of(Step::Kind::securing));
    // The Installer cannot be asked about versions: at least the app it will
    // change must still be the one the update was offered for.
    if (const std::optional<InstallError> stale = staleTarget(info.app, std::nullopt))
        return failed(*stale);
    UpdateSafety::Failure notSaved;
    const std::optional<UpdateSafety::Backup> backup =
        UpdateSafety::backup(info.app.url, info.app.bundleID, info.app.name, fileSize(*package), &notSaved,
                             env.clock ? *env.clock : Clock::system());
    if (!backup)
        return failed(notSaved.message);
    // From here on a failure leaves the backup to the store's expiry.
    QString keptFolder;
    QString keepError;
    const std::optional<QString> kept = keepPackage(*package, &keptFolder, &keepError);
    if (!kept)
        return failed(keepError);
    if (env.running && !env.running->withBundleIdentifier(info.app.bundleID).isEmpty()) {
        if (const std::optional<InstallError> stillRunning = quit(info.app, env))
            return failed(*stillRunning);
    }
    if (!env.launcher || !openInInstaller(*kept, *env.launcher)) {
        UpdateSafety::removeItem(keptFolder);
        UpdateSafety::discard(info.app.bundleID);
        return failed(QCoreApplication::translate("UpdateInstaller", "Der Installer von macOS ließ sich nicht öffnen. Es wurde nichts verändert."));
    }
    return Outcome::openedInstaller(InstallerHandoff{keptFolder, *backup});
}

Outcome run(const UpdateInfo &info, bool dryRun, bool skipVerification, const StepCallback &step,
            const InstallEnvironment &env)
{
    const std::optional<SparkleItem> &item = info.sparkleItem;
    if (!item || !item->downloadURL)
        return failed(QCoreApplication::translate("UpdateInstaller", "Keine Download-Adresse im Update-Feed."));

    const WorkFolder work;
    if (work.path().isEmpty())
        return failed(QCoreApplication::translate("UpdateInstaller", "Der Arbeitsordner für das Update ließ sich nicht anlegen."));
    step(Step::downloading(0, item->length));
    // The maker's signature is checked over the bytes as they are written.
    std::optional<StreamedSignature> streamed;
    if (!skipVerification && info.mechanism.kind == UpdateMechanism::Kind::sparkle && info.mechanism.publicKey
        && item->edSignature)
        streamed.emplace(*item->edSignature, *info.mechanism.publicKey);
    DownloadSink written;
    if (streamed && streamed->isActive())
        written = [&streamed](const char *data, qint64 size) { streamed->add(data, size); };
    InstallError error;
    const std::optional<DownloadedFile> file = download(
        *item->downloadURL, work.path(), item->length,
        [&step](qint64 received, std::optional<qint64> total) { step(Step::downloading(received, total)); }, &error,
        written);
    if (!file)
        return failed(error);
    if (item->length && *item->length > 0) {
        const std::optional<qint64> size = sizeOf(file->path);
        if (size && *size != *item->length)
            return failed(QCoreApplication::translate("UpdateInstaller", "Die geladene Datei ist unvollständig (%1 statt %2 Bytes).")
                              .arg(QString::number(*size), QString::number(*item->length)));
    }

    if (const std::optional<Outcome> ended = endedByQuit())
        return *ended;
    step(Step::of(Step::Kind::verifying));
    bool isSigned = false;
    if (const std::optional<InstallError> rejected =
            verifyOrigin(*file, info, skipVerification, &isSigned, streamed ? &*streamed : nullptr))
        return failed(*rejected);
    if (isPackageFile(file->path) || isPackage(info))
        return handOff(info, *file, work.path(), isSigned, dryRun, skipVerification, step, env);
    return installApp(info, *file, work.path(), dryRun, skipVerification, step, env);
}

// Runs wait on downloads and tools for minutes, so they get threads of
// their own: on the shared pool they would take the threads that Qt's
// raster painter borrows for each frame, and the windows would stop drawing
// while installs download. Quitting ends the runs that have not begun to
// change anything and waits a few seconds for a swap under way; one that
// takes longer is cut off with the process, and its record lets the next
// start finish or undo it.
QThreadPool &installRunPool()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setObjectName(QStringLiteral("Quorvel install run"));
        if (QCoreApplication *app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, p, [] { cancelRuns(); });
        qAddPostRoutine([] {
            cancelRuns();
            waitForRuns(quitWaitMs);
        });
        return p;
    }();
    return *pool;
}

} // namespace

void cancelRuns() { RunCancel::requestAll(); }

bool waitForRuns(int ms) { return installRunPool().waitForDone(ms); }

Outcome install(const UpdateInfo &info, bool dryRun, bool skipVerification, const StepCallback &step,
                const InstallEnvironment &env)
{
    RunCancel::begin();
    const StepCallback report = step ? step : [](const Step &) {};
    return run(info, dryRun, skipVerification, report, env);
}

QFuture<Outcome> installAsync(const UpdateInfo &info, bool dryRun, bool skipVerification, const StepCallback &step,
                              const InstallEnvironment &env)
{
    return QtConcurrent::run(&installRunPool(), [=] { return install(info, dryRun, skipVerification, step, env); });
}

} // namespace UpdateInstaller
