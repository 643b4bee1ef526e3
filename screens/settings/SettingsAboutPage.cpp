/*
 * Builds the rows of the About page, answers their switches and buttons, and runs the removal of
 * the app. aboutPage() reads the updater through the hooks in AboutUpdater::shared() and gives
 * each control a key; aboutSwitch() and aboutTrigger() get those keys back and return false for
 * one that is not theirs. The hooks may be empty, so they are tested before they are called.
 * SelfRemovalFlow is separate from the rows: startPreview() has to deliver a report before
 * confirm() does anything, and cancel() drops that report again.
 */
#include "SettingsAboutPage.h"

#include "SettingsPageModel.h"

#include "AppInfo.h"
#include "Clock.h"
#include "Defaults.h"
#include "Format.h"
#include "SelfRemoval.h"
#include "Workspace.h"
#include "WaitingWork.h"

#include <QCoreApplication>
#include <QUrl>

namespace {
// Lends its tr() to the SettingsPageModel methods below, so their texts are looked up in the
// context SettingsAboutPage and not in that of the class they belong to.
struct AboutTr
{
    Q_DECLARE_TR_FUNCTIONS(SettingsAboutPage)
};

// The selfUpdate keys merely name rows, as their values live in the updater. kAboutBeta is also
// the key under which the beta choice is read from and written to m_defaults.
const QString kAboutChecks = QStringLiteral("selfUpdate:checks");
const QString kAboutInstalls = QStringLiteral("selfUpdate:installs");
const QString kAboutBeta = QStringLiteral("updateKanalBeta");
const QString kAboutCheckNow = QStringLiteral("selfUpdate:check");
// A link row: this prefix and the address it opens.
const QString kAboutLinkPrefix = QStringLiteral("link:");

// Copied by the constructor of SelfRemovalFlow, so a later change reaches flows made afterwards
// and leaves existing ones as they are.
SelfRemovalFlow::Actions aboutFlowActions;

// The address travels inside the row's key, which lets aboutTrigger() open it without a table of
// links. A row without a label gets the arrow symbol instead.
QVariantMap aboutLinkRow(const QString &label, const QString &text, const QUrl &url)
{
    QVariantMap r = SettingsRows::row(QStringLiteral("link"), kAboutLinkPrefix + url.toString(), label, text);
    if (label.isEmpty())
        r[QStringLiteral("symbol")] = QStringLiteral("arrow.up.right.square");
    return r;
}

} // namespace

// ---- the updater as the page sees it

AboutUpdater &AboutUpdater::shared()
{
    // Created at the first call and never deleted, so references to it stay valid even while
    // static objects are being destroyed at exit.
    static AboutUpdater *instance = new AboutUpdater;
    return *instance;
}

void AboutUpdater::setHooks(Hooks hooks)
{
    m_hooks = std::move(hooks);
    emit changed();
}

// ---- the page

QVariantList SettingsPageModel::aboutPage() const
{
    const AboutUpdater &updater = AboutUpdater::shared();
    const AboutUpdater::Hooks &hooks = updater.hooks();
    const bool running = updater.isRunning();
    const std::optional<QDateTime> last = running && hooks.lastCheck ? hooks.lastCheck() : std::nullopt;
    // The order of the tests matters: a build without a running updater has no last check either
    // and would otherwise claim that it has never searched.
    const QString stand = !running ? AboutTr::tr("In diesem Build nicht aktiv")
                          : !last  ? AboutTr::tr("Noch nie gesucht")
                                   : AboutTr::tr("Zuletzt gesucht: %1")
                                        .arg(Format::relativeDate(last, m_clock.now(), AppInfo::languageLocale()));
    const std::optional<QString> updateHost = running && hooks.updateHost ? hooks.updateHost() : std::nullopt;
    // Without an update address nothing is ever asked: the automatic switches
    // show off, cannot be changed and say why.
    const bool asks = running && updateHost.has_value();
    const QString noAddress = running && !asks ? AboutTr::tr("Ohne Update-Adresse in diesem Build nicht verfügbar")
                                               : QString();
    const bool checks = asks && hooks.automaticallyChecks && hooks.automaticallyChecks();
    const bool installs = asks && hooks.automaticallyInstalls && hooks.automaticallyInstalls();
    const QString host = AppInfo::websiteURL().host();

    // Carries the key of the check button, so a press on it arrives in aboutTrigger() as
    // kAboutCheckNow.
    QVariantMap identity = SettingsRows::row(QStringLiteral("aboutIdentity"), kAboutCheckNow, QStringLiteral("Quorvel"),
                                    AboutTr::tr("Version %1").arg(AppInfo::fullVersion()),
                                    AboutTr::tr("Bereinigen, warten, aktuell halten, sauber entfernen."),
                                    updater.canCheck());
    identity[QStringLiteral("status")] = stand;
    identity[QStringLiteral("button")] = AboutTr::tr("Nach Updates suchen");
    // Installing can be switched only while checking is on. The beta row follows noAddress instead
    // of asks: with no updater running noAddress is empty, so the row stays usable and shows the
    // stored choice, on by default. With a running updater that lacks an address, all three
    // switches show off and are locked.
    QVariantList own{identity,
                     SettingsRows::row(QStringLiteral("switch"), kAboutChecks, AboutTr::tr("Automatisch nach neuen Versionen suchen"),
                              checks, noAddress, asks),
                     SettingsRows::row(QStringLiteral("switch"), kAboutInstalls,
                              AboutTr::tr("Neue Versionen automatisch laden und installieren"), installs, noAddress,
                              asks && checks),
                     SettingsRows::row(QStringLiteral("switch"), kAboutBeta, AboutTr::tr("Beta-Versionen erhalten"),
                              noAddress.isEmpty() && flag(m_defaults, kAboutBeta, true), noAddress, noAddress.isEmpty())};
    QVariantList out;
    // What this build does about its own updates: without a usable update
    // address it never looks, and says so.
    const QString how = AboutTr::tr(" nach einer neuen Version und zeigt sie mit den Änderungen an. Jede Version ist "
                                    "von PELKAM signiert – Quorvel installiert nur, was diese Prüfung besteht. "
                                    "Beta-Versionen kommen früher, können aber noch Fehler enthalten. Übertragen wird "
                                    "nur die Anfrage nach der Versionsliste.");
    // The cases go from the strongest limit to the weakest, and *updateHost is read only after the
    // branch that handles its absence. The last two texts end in the middle of a sentence, which
    // is why the shared continuation begins with a space.
    const QString ownFooter =
        !running     ? AboutTr::tr("In diesem Build ist die Update-Suche von Quorvel nicht aktiv: Quorvel sucht nicht nach "
                                   "neuen Versionen und fragt dafür nirgends an.")
        : !updateHost ? AboutTr::tr("In diesem Build ist keine Update-Adresse hinterlegt: Quorvel sucht nicht selbst "
                                    "nach neuen Versionen und fragt dafür nirgends an. Neue Versionen gibt es auf %1.")
                            .arg(host)
        : checks ? AboutTr::tr("Quorvel sucht täglich auf %1").arg(*updateHost) + how
                 : AboutTr::tr("Quorvel sucht auf %1, sobald du „Nach Updates suchen“ drückst,").arg(*updateHost) + how;
    out << SettingsRows::section(QString(), own, ownFooter,
                        QStringLiteral("quorvel-aktualisieren"));

    out << SettingsRows::section(AboutTr::tr("Anbieter"),
                        {SettingsRows::row(QStringLiteral("status"), QString(), AboutTr::tr("Entwickler"), QStringLiteral("PELKAM")),
                         aboutLinkRow(AboutTr::tr("Kontakt"), host, AppInfo::websiteURL())},
                        QString());

    out << SettingsRows::section(AboutTr::tr("Rechtliches"),
                        {aboutLinkRow(QString(), AboutTr::tr("Impressum auf %1").arg(host), AppInfo::imprintURL()),
                         aboutLinkRow(QString(), AboutTr::tr("Datenschutz zu Quorvel"), AppInfo::privacyURL()),
                         aboutLinkRow(QString(), AboutTr::tr("Lizenz- und Nutzungsbedingungen"), AppInfo::termsURL())},
                        AboutTr::tr("Schrift: Quicksand von The Quicksand Project Authors, lizenziert unter der SIL "
                                    "Open Font License 1.1; die runde Schrift von Quorvel ist daraus gemacht.\n\n"
                                    "Apple, Mac, macOS, App Store, Finder, Safari, Spotlight, Time Machine, iCloud, "
                                    "iPhone, iPad, iTunes, Pages, iMovie, Xcode, Rosetta, Launchpad und Siri sind "
                                    "Marken von Apple Inc., eingetragen in den USA und anderen Ländern und Regionen. "
                                    "Sie werden hier nur genannt, um zu beschreiben, womit Quorvel arbeitet."));

    QVariantMap removal = SettingsRows::row(QStringLiteral("removal"), QString(), AboutTr::tr("Quorvel vollständig entfernen"),
                                   AboutTr::tr("Entfernen …"),
                                   AboutTr::tr("App, Einstellungen, Sicherungen, Protokolle, Statistik, Hilfsdienst und "
                                               "Berechtigungen – rückstandslos."));
    out << SettingsRows::section(AboutTr::tr("Entfernen"), {removal},
                        AboutTr::tr("Vorher zeigt Quorvel genau an, was entfernt wird. Startet die App nicht mehr, "
                                    "hilft das Skript „uninstall_quorvel.sh“ in Quorvel.app/Contents/Resources – es "
                                    "macht dasselbe."),
                        QStringLiteral("quorvel-entfernen"));
    return out;
}

// True means that the key is one of this page's, even when the change is refused; false lets the
// caller know that the key is unknown here.
bool SettingsPageModel::aboutSwitch(const QString &key, bool on)
{
    const AboutUpdater::Hooks &hooks = AboutUpdater::shared().hooks();
    const bool hasAddress = hooks.updateHost && hooks.updateHost().has_value();
    if (key == kAboutChecks || key == kAboutInstalls) {
        // Only the running updater with an address takes them; it keeps them under its own keys.
        if (!AboutUpdater::shared().isRunning() || !hasAddress)
            return true;
        const auto &set = key == kAboutChecks ? hooks.setAutomaticallyChecks : hooks.setAutomaticallyInstalls;
        if (set)
            set(on);
        // The installs row depends on the checks value, so switching checks off has to lock that
        // row too; the rows are built again from what the updater now reports.
        rebuild();
        return true;
    }
    if (key == kAboutBeta) {
        // The same condition under which aboutPage() locks the beta row. Without a running updater
        // the choice is accepted and, if there is no hook for it, stored in m_defaults.
        if (AboutUpdater::shared().isRunning() && !hasAddress)
            return true;
        if (hooks.setReceivesBeta)
            hooks.setReceivesBeta(on);
        else
            m_defaults.setValue(kAboutBeta, on);
        return true;
    }
    return false;
}

bool SettingsPageModel::aboutTrigger(const QString &key)
{
    if (key == kAboutCheckNow) {
        const AboutUpdater &updater = AboutUpdater::shared();
        // Asked again at the press, because the updater may have become unable to check since the
        // row was built.
        if (updater.canCheck() && updater.hooks().checkForUpdates)
            updater.hooks().checkForUpdates();
        return true;
    }
    if (key.startsWith(kAboutLinkPrefix)) {
        // What follows the prefix is parsed as the address. Another scheme or a host that differs
        // from the website's, a subdomain included, opens nothing, though the key still counts as
        // handled.
        const QUrl url(key.mid(kAboutLinkPrefix.size()));
        // Only the maker's own pages, in the browser.
        if (url.scheme() == QLatin1String("https") && url.host() == AppInfo::websiteURL().host())
            Workspace::current().openUrl(url);
        return true;
    }
    return false;
}

// ---- the removal

void SelfRemovalFlow::setActionsForNewFlows(const Actions &actions) { aboutFlowActions = actions; }

SelfRemovalFlow::SelfRemovalFlow(QObject *parent)
    : QObject(parent)
    , m_actions(aboutFlowActions)
{
    // The two actions are filled in separately, so a caller may replace the preview and keep the
    // real removal. Afterwards both are callable, and the methods below use them without a test.
    if (!m_actions.preview)
        m_actions.preview = [] { return SelfRemoval::preview(); };
    if (!m_actions.run)
        m_actions.run = [] { return SelfRemoval::run(); };
}

void SelfRemovalFlow::startPreview()
{
    // m_preview stays set until cancel(), so a new dry run cannot start while its sheet is open,
    // nor while an earlier one is still running.
    if (m_previewBusy || m_preview)
        return;
    m_previewBusy = true;
    emit changed();
    // The script may take its 30 s: the window keeps drawing and answering.
    WaitingWork::run(m_actions.preview).then(this, [this](const QString &report) {
        m_previewBusy = false;
        m_preview = report;
        m_running = false;
        m_error.clear();
        emit changed();
    });
}

void SelfRemovalFlow::cancel()
{
    // Once confirmed, the removal cannot be called back from here, so the sheet stays until the
    // remover has answered.
    if (m_running || !m_preview)
        return;
    m_preview.reset();
    m_error.clear();
    emit changed();
}

void SelfRemovalFlow::confirm()
{
    if (m_running || !m_preview)
        return;
    m_running = true;
    emit changed();
    m_actions.run().then(this, [this](const std::optional<QString> &failure) {
        // No value means no failure and becomes an empty error. m_preview is left alone in both
        // cases, so after a failure the sheet still shows its report beside the reason and
        // confirm() can be pressed again.
        m_error = failure.value_or(QString());
        m_running = false;
        emit changed();
    });
}

#include "moc_SettingsAboutPage.cpp"
