/*
 * Connects the maintenance model and the system readings to the screen: it owns one card and one
 * strip icon per job, feeds them, and handles what the user asks for. Model signals lead to
 * update(), which takes one snapshot of the pass and hands it to the cards and icons. Actions run
 * the other way, through the preference that decides whether to ask and, if so, through confirm(),
 * which reads the content again before running. Two timers on the model's clock remove a good
 * summary and hold back the run-all button after a pass. appear() and disappear() pair the watch
 * on the system readings.
 */
#include "MaintenanceViewModel.h"

#include "AppInfo.h"
#include "Clock.h"
#include "DialogRequest.h"
#include "JobStripIconModel.h"
#include "LayoutModel.h"
#include "MaintenanceCardModel.h"
#include "MaintenanceTexts.h"
#include "Preferences.h"
#include "SystemStatus.h"
#include "Workspace.h"

#include <QFileInfo>
#include <QUrl>

#include <algorithm>

namespace {

// Replaces the shared model for view models built afterwards; null means the shared one. It is not
// owned here and must outlive those view models, which keep a reference to it.
MaintenanceCenter *centerForNewModels = nullptr;

MaintenanceCenter &centerToUse()
{
    return centerForNewModels ? *centerForNewModels : MaintenanceCenter::shared();
}

} // namespace

MaintenanceViewModel::MaintenanceViewModel(QObject *parent) : MaintenanceViewModel(centerToUse(), parent) {}

// Members are filled before the signals are connected and update() runs, because update() needs
// the cards, the icons and the supported jobs.
MaintenanceViewModel::MaintenanceViewModel(MaintenanceCenter &center, QObject *parent)
    : QObject(parent), m_center(center), m_dialog(new DialogSlot(this))
{
    // Unsupported jobs get their objects too, since card() and stripIcon() use the job's number as
    // the list index. This needs allJobs() to follow the numbering of Job.
    for (Job job : MaintenanceCenter::allJobs()) {
        m_allCards.append(new MaintenanceCardModel(job, *this));
        m_icons.append(new JobStripIconModel(job, *this));
    }
    m_summaryDismissal = new ClockTimer(m_center.clock(), this);
    m_summaryDismissal->setSingleShot(true);
    m_summaryDismissal->setInterval(summaryDelayMs);
    connect(m_summaryDismissal, &ClockTimer::timeout, this, [this] {
        // Only the summary the wait was started for is dismissed.
        if (m_center.summary() == m_summaryTimed)
            m_center.clearSummary();
    });
    // Keeps runAllEnabled() false for a moment after a pass. The timeout calls update() because no
    // model signal would otherwise tell the screen that the button is usable again.
    m_runAllArming = new ClockTimer(m_center.clock(), this);
    m_runAllArming->setSingleShot(true);
    m_runAllArming->setInterval(runAllArmMs);
    connect(m_runAllArming, &ClockTimer::timeout, this, &MaintenanceViewModel::update);
    // Taken before connecting, so that a pass already running is recognised as ended when the
    // first change arrives.
    m_wasRunningAll = m_center.isRunningAll();
    updateSupported();
    connectModel();
    updateLogExists();
    update();
    // The pass job of this moment causes no scrolling; only later moves do.
    m_currentPassJob = MaintenanceLooks::PassState::of(m_center).currentPassJob();
    // A summary may already be there when the screen is built; its wait starts now.
    restartSummaryDismissal();
}

// Gives up the watch on the readings if the screen goes away without disappear() having been
// called.
MaintenanceViewModel::~MaintenanceViewModel() { disappear(); }

void MaintenanceViewModel::setCenterForNewModels(MaintenanceCenter *center) { centerForNewModels = center; }

SystemStatus &MaintenanceViewModel::status() const { return m_center.status(); }

// Makes the model's signals drive the screen. Qt calls slots in the order they were connected, so
// the order in this method matters.
void MaintenanceViewModel::connectModel()
{
    MaintenanceCenter *c = &m_center;
    // First, so that the bar never shows "Alle ausführen" armed when a pass ends.
    connect(c, &MaintenanceCenter::isRunningAllChanged, this, [this] {
        // Must be read before m_wasRunningAll is overwritten on the next line, or the end of a
        // pass would never be seen.
        const bool ended = m_wasRunningAll && !m_center.isRunningAll();
        m_wasRunningAll = m_center.isRunningAll();
        if (ended)
            m_runAllArming->start();
        // The flag is cleared before asking, so one delayed request leads to one question.
        if (ended && m_asksSnapshotsAfterPass) {
            m_asksSnapshotsAfterPass = false;
            snapshotsChangedBeforeRemoval();
        }
    });
    connect(c, &MaintenanceCenter::snapshotsChangedBeforeRemoval, this,
            &MaintenanceViewModel::snapshotsChangedBeforeRemoval);
    // These signals share one member pointer type, which the loop needs; a signal with arguments
    // must be connected on its own.
    for (auto signal : {&MaintenanceCenter::runningChanged, &MaintenanceCenter::cancellableChanged,
                        &MaintenanceCenter::profileChanged, &MaintenanceCenter::selectionChanged,
                        &MaintenanceCenter::queueChanged, &MaintenanceCenter::isRunningAllChanged,
                        &MaintenanceCenter::cancelRequestedChanged, &MaintenanceCenter::lastRunChanged,
                        &MaintenanceCenter::helperStatusChanged})
        connect(c, signal, this, &MaintenanceViewModel::update);
    connect(c, &MaintenanceCenter::outcomesChanged, this, [this] {
        update();
        // A job has ended: its log line is written by now.
        updateLogExists();
    });
    connect(c, &MaintenanceCenter::runningChanged, this, &MaintenanceViewModel::updateLogExists);
    // "Passwort nötig" and the note follow the helper as soon as it changes
    // ("Einmal freigeben", the permissions page), not at the next job's end.
    connect(&Privileged::HelperStatusNotice::shared(), &Privileged::HelperStatusNotice::mayHaveChanged, this,
            [this] { m_center.refreshHelperStatus(); });
    connect(c, &MaintenanceCenter::summaryChanged, this, [this] {
        update();
        restartSummaryDismissal();
    });
    // The panels read SystemStatus directly in their getters, so for them it is enough to pass the
    // signal on; no look has to be worked out again.
    SystemStatus *s = &status();
    for (auto signal : {&SystemStatus::memoryChanged, &SystemStatus::diskChanged, &SystemStatus::snapshotsChanged,
                        &SystemStatus::spotlightStatusChanged})
        connect(s, signal, this, &MaintenanceViewModel::readingsChanged);
    // Snapshots decide the purgeable card, the duration and the password note.
    connect(s, &SystemStatus::snapshotsChanged, this, &MaintenanceViewModel::update);
}

// Works out the whole screen from one snapshot, so that cards and strip never show different
// moments of a pass. Cards compare for themselves and stay silent if nothing changed.
void MaintenanceViewModel::update()
{
    const MaintenanceLooks::PassState state = MaintenanceLooks::PassState::of(m_center);
    const bool noSnapshots = !hasSnapshots();
    // Only the purgeable card can be disabled this way: without snapshots it has nothing to free.
    for (MaintenanceCardModel *card : std::as_const(m_allCards))
        card->update(state, card->jobValue() == Job::purgeable && noSnapshots);
    // strip() returns one entry per job in the order of allJobs(), the same order in which m_icons
    // was filled, so the index pairs them.
    const QList<MaintenanceLooks::StripIcon> looks = MaintenanceLooks::strip(state, m_supported);
    for (int i = 0; i < looks.size(); ++i)
        m_icons.at(i)->update(looks.at(i));
    m_stripCount = MaintenanceLooks::shownCount(looks);
    // Sent without a comparison, since the properties behind it read the model live and are not
    // stored here.
    emit stateChanged();

    const std::optional<Job> current = state.currentPassJob();
    // Repeated updates during one job do not scroll again. When a pass ends the job becomes empty,
    // which is stored but requests no scrolling, so the next pass can start with the same job.
    if (current != m_currentPassJob) {
        m_currentPassJob = current;
        if (current)
            emit scrollRequested(MaintenanceCenter::rawValue(*current));
    }
}

// Builds the list of jobs that can run here and announces it only if it differs, so repeated calls
// from appear() do not make the screen rebuild its cards.
void MaintenanceViewModel::updateSupported()
{
    QList<Job> supported;
    for (Job job : MaintenanceCenter::allJobs()) {
        if (MaintenanceCenter::isSupported(job))
            supported.append(job);
    }
    if (supported == m_supported)
        return;
    m_supported = supported;
    emit cardsChanged();
}

// Looks at the disk and stores the answer, so the property stays cheap to read; it is as fresh as
// the last call.
void MaintenanceViewModel::updateLogExists()
{
    const bool exists = QFileInfo(MaintenanceCenter::logFile()).isFile();
    if (exists == m_logExists)
        return;
    m_logExists = exists;
    emit logExistsChanged();
}

// Filters the existing cards and creates none, so a card keeps its outcome and hover state when
// the list is read again.
QList<QObject *> MaintenanceViewModel::cards() const
{
    QList<QObject *> list;
    for (MaintenanceCardModel *card : m_allCards) {
        if (m_supported.contains(card->jobValue()))
            list.append(card);
    }
    return list;
}

QList<QObject *> MaintenanceViewModel::stripIcons() const
{
    QList<QObject *> list;
    // Unlike cards(), this includes unsupported jobs; their icons hide themselves through `shown`,
    // and each item stays the same object in both forms.
    for (JobStripIconModel *icon : m_icons)
        list.append(icon);
    return list;
}

// value() gives null for a number outside the list instead of failing.
MaintenanceCardModel *MaintenanceViewModel::card(Job job) const { return m_allCards.value(int(job)); }

JobStripIconModel *MaintenanceViewModel::stripIcon(Job job) const { return m_icons.value(int(job)); }

// ---- result box

bool MaintenanceViewModel::summaryAllGood() const
{
    const auto &s = m_center.summary();
    // Skipped jobs count as not good as well: such a summary stays until the user dismisses it.
    return s && s->failed == 0 && s->skipped == 0;
}

QString MaintenanceViewModel::summaryText() const
{
    const auto &s = m_center.summary();
    return s ? MaintenanceTexts::summaryText(*s) : QString();
}

bool MaintenanceViewModel::isSummaryDismissalWaiting() const { return m_summaryDismissal->isActive(); }

void MaintenanceViewModel::dismissSummary() { m_center.clearSummary(); }

void MaintenanceViewModel::setSummaryHovered(bool hovered)
{
    if (hovered == m_summaryHovered)
        return;
    // While the pointer rests on the summary its timer is stopped; leaving it starts the full
    // delay again.
    m_summaryHovered = hovered;
    restartSummaryDismissal();
}

// Also serves as the stop: without a summary, with a problem in it or while hovered, the timer
// stays off.
void MaintenanceViewModel::restartSummaryDismissal()
{
    m_summaryDismissal->stop();
    // Remembers which summary the wait belongs to, so the timeout can tell it from a newer one.
    m_summaryTimed = m_center.summary();
    if (summaryAllGood() && !m_summaryHovered)
        m_summaryDismissal->start();
}

// ---- run-all bar

QVariantList MaintenanceViewModel::profiles() const
{
    QVariantList list;
    for (auto p : {MaintenanceCenter::Profile::quick, MaintenanceCenter::Profile::thorough,
                   MaintenanceCenter::Profile::custom})
        list.append(QVariantMap{{QStringLiteral("value"), MaintenanceCenter::rawValue(p)},
                                {QStringLiteral("title"), MaintenanceCenter::title(p)}});
    return list;
}

QString MaintenanceViewModel::profileExplanation() const { return MaintenanceCenter::explanation(m_center.profile()); }

QString MaintenanceViewModel::countLine() const { return MaintenanceTexts::countLine(selectedCount()); }

QString MaintenanceViewModel::selectionLine() const
{
    return MaintenanceTexts::selectionLine(m_center.selectedJobs(), hasSnapshots(), m_center.selectionNeedsPassword());
}

QString MaintenanceViewModel::durationText() const
{
    return MaintenanceTexts::durationText(m_center.selectedJobs(), hasSnapshots());
}

// Besides a selection and an idle model, the arming delay must have run out: a click meant for the
// bar's previous form then cannot start a new pass. runAll() tests this again.
bool MaintenanceViewModel::runAllEnabled() const
{
    return !m_center.selectedJobs().isEmpty() && !m_center.running() && !m_center.isRunningAll()
        && !m_runAllArming->isActive();
}

QString MaintenanceViewModel::passLine() const
{
    return MaintenanceTexts::passLine(m_center.queue(), m_center.queueIndex());
}

QString MaintenanceViewModel::stopNote() const { return MaintenanceTexts::stopNote(m_center.cancelRequested()); }

double MaintenanceViewModel::progressFraction() const
{
    return MaintenanceTexts::progressFraction(m_center.queue(), m_center.queueIndex());
}

QString MaintenanceViewModel::progressLabel() const
{
    return MaintenanceTexts::progressLabel(m_center.queue(), m_center.queueIndex());
}

// ---- note row and panels

bool MaintenanceViewModel::helperEnabled() const
{
    return m_center.helperStatus() == Privileged::HelperStatus::enabled;
}

QString MaintenanceViewModel::noteText() const
{
    return MaintenanceTexts::noteText(helperEnabled(), m_center.helperRefusal());
}

QString MaintenanceViewModel::spotlightLine() const { return MaintenanceTexts::spotlightLine(status().spotlightStatus()); }

bool MaintenanceViewModel::hasMemory() const { return status().memory().has_value(); }

// Gives the parts of the memory bar as fractions of the total: 8 GB of 32 GB is 0.25. Free memory
// has no segment and is what the others leave over. Without a reading the list is empty.
QVariantList MaintenanceViewModel::memorySegments() const
{
    const auto &m = status().memory();
    if (!m)
        return {};
    // Never divided by zero, never a negative width.
    const double total = std::max<double>(double(m->total), 1.0);
    // Each part is clamped by itself, so a negative reading has width 0 and one above the total
    // has width 1.
    auto segment = [total](qint64 bytes, const char *colour, double opacity) {
        return QVariantMap{{QStringLiteral("fraction"), std::clamp(double(bytes) / total, 0.0, 1.0)},
                           {QStringLiteral("colour"), QString::fromLatin1(colour)},
                           {QStringLiteral("opacity"), opacity}};
    };
    return {segment(m->app, "accentSolid", 1), segment(m->wired, "accent", 0.55),
            segment(m->compressed, "hintText", 1), segment(m->cached, "secondaryText", 0.45)};
}

// Colours and opacities repeat those in memorySegments() and must be changed together with them,
// or the legend no longer matches the bar. Free memory is added here as an outlined entry.
QVariantList MaintenanceViewModel::memoryLegend() const
{
    const auto &m = status().memory();
    if (!m)
        return {};
    auto entry = [](const QString &label, qint64 bytes, const char *colour, double opacity, bool outlined) {
        return QVariantMap{{QStringLiteral("label"), label},
                           {QStringLiteral("value"), MaintenanceTexts::size(bytes)},
                           {QStringLiteral("colour"), QString::fromLatin1(colour)},
                           {QStringLiteral("opacity"), opacity},
                           {QStringLiteral("outlined"), outlined}};
    };
    return {entry(tr("Apps"), m->app, "accentSolid", 1, false),
            entry(tr("Fest belegt"), m->wired, "accent", 0.55, false),
            entry(tr("Komprimiert"), m->compressed, "hintText", 1, false),
            entry(tr("Zwischenspeicher"), m->cached, "secondaryText", 0.45, false),
            entry(tr("Frei"), m->free, "neutralTint", 1, true)};
}

QString MaintenanceViewModel::pressureLine() const
{
    const auto &m = status().memory();
    return m ? MaintenanceTexts::pressureLine(*m) : QString();
}

bool MaintenanceViewModel::pressureIsHigh() const
{
    const auto &m = status().memory();
    // Anything other than normal counts as high; without a reading it is false.
    return m && m->pressure != MemoryStats::Pressure::normal;
}

QString MaintenanceViewModel::memoryValue() const
{
    const auto &m = status().memory();
    return m ? MaintenanceTexts::memoryValue(*m) : QString();
}

bool MaintenanceViewModel::hasDisk() const { return status().disk().has_value(); }

QString MaintenanceViewModel::availableText() const
{
    const auto &d = status().disk();
    return d ? MaintenanceTexts::size(d->available) : QString();
}

QString MaintenanceViewModel::purgeableText() const
{
    const auto &d = status().disk();
    return d ? MaintenanceTexts::purgeableSize(*d) : QString();
}

QString MaintenanceViewModel::snapshotSummary() const
{
    return MaintenanceTexts::snapshotSummary(status().snapshots(), AppInfo::languageLocale());
}

bool MaintenanceViewModel::hasSnapshots() const { return !status().snapshots().isEmpty(); }

// ---- dialogs and actions

QString MaintenanceViewModel::runAllMessage() const
{
    return MaintenanceTexts::runAllMessage(m_center.selectedJobs(), int(status().snapshots().size()), helperEnabled());
}

QString MaintenanceViewModel::snapshotMessage() const
{
    return MaintenanceTexts::snapshotMessage(int(status().snapshots().size()));
}

// Collects what the user agrees to in the run-all question. confirm() compares two of these, so
// whatever should make the question appear again has to be a field here.
MaintenanceViewModel::RunAllContent MaintenanceViewModel::runAllContent() const
{
    RunAllContent content;
    content.profile = m_center.profile();
    content.jobs = m_center.selectedJobs();
    // Snapshots matter only if the pass would remove them; otherwise a change in them must not
    // bring the question back.
    if (content.jobs.contains(Job::purgeable))
        content.snapshots = status().snapshots();
    content.helperEnabled = helperEnabled();
    content.message = runAllMessage();
    return content;
}

bool MaintenanceViewModel::asks(QLatin1StringView key) const { return PrefKey::asks(QString(key), m_center.defaults()); }

// Brings the screen up to date when it is shown. The layout may be null, and its width is set only
// when it differs.
void MaintenanceViewModel::appear(LayoutModel *layout)
{
    if (layout && layout->detailWidth() != screenWidth)
        layout->setDetailWidth(screenWidth);
    updateSupported();
    updateLogExists();
    // A repeated appear() must not register the watcher twice, as disappear() removes it once.
    if (!m_watching) {
        m_watching = true;
        status().watch(watcherName);
    }
    status().refreshMemory();
    status().refreshDisk();
    // The helper may have changed while the screen was away (in the system's settings).
    m_center.refreshHelperStatus();
    update();
}

void MaintenanceViewModel::disappear()
{
    if (!m_watching)
        return;
    // Cleared so that the next appear() watches again, and so that the destructor does not unwatch
    // a second time.
    m_watching = false;
    status().unwatch(watcherName);
}

// The name comes from the screen; one that matches no job is ignored.
void MaintenanceViewModel::runJob(const QString &job)
{
    if (const std::optional<Job> j = MaintenanceCenter::jobFromRaw(job))
        runJob(*j);
}

// Starts one job, asking first where a preference wants it. Removing snapshots has a preference of
// its own; spotlight and verifyDisk share the general one; memory, dns, launchServices and
// quickLook start at once.
void MaintenanceViewModel::runJob(Job job)
{
    switch (job) {
    case Job::purgeable:
        // With no snapshots there is neither a question nor a run, even if the call did not come
        // from the card's button.
        if (!hasSnapshots())
            return;
        if (asks(PrefKey::asksBeforeSnapshots))
            confirmSnapshots();
        else
            m_center.freePurgeable(status().snapshots());
        return;
    case Job::spotlight:
        // The content is the constant true, so the comparison in confirm() finds no difference and
        // the job starts on the first answer.
        if (asks(PrefKey::asksBeforeMaintenance))
            confirm<bool>(
                tr("Spotlight-Index neu aufbauen?"), tr("Neu aufbauen"), [] { return true; },
                [](bool) {
                    return tr("Der Suchindex des Startlaufwerks wird gelöscht und von macOS neu angelegt. Bis er fertig "
                              "ist (je nach Datenmenge bis zu einige Stunden), findet die Suche noch nicht alles. Deine "
                              "Dateien bleiben unberührt.");
                },
                [this] { m_center.reindexSpotlight(); });
        else
            m_center.reindexSpotlight();
        return;
    case Job::verifyDisk:
        // Uses the same constant content as the spotlight question, as the message depends on
        // nothing that could change meanwhile.
        if (asks(PrefKey::asksBeforeMaintenance))
            confirm<bool>(
                tr("Startlaufwerk prüfen?"), tr("Prüfen"), [] { return true; },
                [](bool) {
                    return tr("Die Prüfung ist nur lesend und dauert einige Minuten.\n\nWichtig: Während der Prüfung "
                              "hält macOS das Startlaufwerk kurz an – Mauszeiger und Fenster können dann für einige "
                              "Sekunden stocken. Das ist normal (genauso bei „Erste Hilfe“ im "
                              "Festplattendienstprogramm); der Mac reagiert danach von selbst wieder. Ein Hinweis oben "
                              "am Bildschirm kündigt es an. Sichere am besten vorher offene Dokumente.");
                },
                [this] { m_center.verifyDisk(); });
        else
            m_center.verifyDisk();
        return;
    default:
        m_center.start(job);
    }
}

void MaintenanceViewModel::runAll()
{
    if (!runAllEnabled())
        return;
    // The pass removes snapshots too: the snapshot switch asks for it as the
    // purgeable card's button would.
    const bool removesSnapshots = m_center.selectedJobs().contains(Job::purgeable) && hasSnapshots();
    // Either switch alone is enough to ask. With the general question off, a pass containing
    // purgeable still asks if snapshots exist and the snapshot switch is on.
    if (asks(PrefKey::asksBeforeMaintenance) || (removesSnapshots && asks(PrefKey::asksBeforeSnapshots)))
        confirm<RunAllContent>(
            tr("Alle ausgewählten Wartungsaufgaben ausführen?"), tr("Alle ausführen"),
            [this] { return runAllContent(); }, [](const RunAllContent &c) { return c.message; },
            [this] { m_center.runAll(status().snapshots()); });
    else
        m_center.runAll(status().snapshots());
}

// A lead text, if given, stands before the message and says why the question appears. The button's
// first question comes without one.
void MaintenanceViewModel::confirmSnapshots(const QString &lead)
{
    // The answer covers the snapshots of this moment, not only their count;
    // the job compares them once more with what it reads right before it
    // removes anything.
    confirm<QList<LocalSnapshot>>(
        tr("Lokale Time-Machine-Schnappschüsse entfernen?"), tr("Entfernen"), [this] { return status().snapshots(); },
        [](const QList<LocalSnapshot> &s) { return MaintenanceTexts::snapshotMessage(int(s.size())); },
        [this] {
            // If the list was empty both when shown and when answered, the comparison passes; this
            // test then keeps the job from starting with nothing to remove.
            if (hasSnapshots())
                m_center.freePurgeable(status().snapshots());
        },
        lead);
}

// The model reports that the snapshots no longer match those agreed to.
void MaintenanceViewModel::snapshotsChangedBeforeRemoval()
{
    if (m_center.isRunningAll()) {
        // A question in the middle of a pass is put off until it ends. Being a flag, it leads to
        // one question however often the signal came.
        m_asksSnapshotsAfterPass = true;
        return;
    }
    // None left: nothing to ask, the card's note says what happened.
    if (!hasSnapshots())
        return;
    confirmSnapshots(tr("Die Liste der lokalen Schnappschüsse hat sich geändert, seit du gefragt wurdest – es wurde "
                        "nichts entfernt. Bitte prüfe sie noch einmal."));
}

// Asks, then runs only if the content is still what the user saw. `now` reads the content twice,
// once for the message and once on the answer; Content therefore has to be copyable and
// comparable. For example, if three snapshots were shown and two remain at the answer, `run` is
// not called and a new question shows the two.
template <typename Content>
void MaintenanceViewModel::confirm(const QString &title, const QString &button, std::function<Content()> now,
                                   std::function<QString(const Content &)> message, std::function<void()> run,
                                   const QString &lead)
{
    // This one reading serves both the message and the later comparison; reading separately could
    // let the text differ from what is compared.
    const Content shown = now();
    QString text = message(shown);
    // Asked again with what may read the same: say why.
    if (!lead.isEmpty())
        text = lead + QStringLiteral("\n\n") + text;
    DialogRequest::Content content{title, text, {button, tr("Abbrechen")}};
    // Everything is captured by value because the answer comes after this method has returned.
    m_dialog->confirm(content, [this, title, button, now, message, run, shown] {
        // The answer covers the content it was shown, compared now, right
        // before the run: any difference and nothing runs.
        if (now() != shown) {
            // The new question reads and compares afresh, so further changes lead to further
            // questions. The lead given first is replaced by this one.
            confirm<Content>(title, button, now, message, run,
                             tr("Inzwischen hat sich etwas geändert – bitte prüfe es noch einmal."));
            return;
        }
        run();
    });
}

// Only sets a request; the job in progress is not interrupted. cancelCurrent() is the way to end
// that one.
void MaintenanceViewModel::stopPass()
{
    if (m_center.isRunningAll())
        m_center.setCancelRequested(true);
}

// An unknown name leaves the profile as it is.
void MaintenanceViewModel::setProfile(const QString &profile)
{
    if (const auto p = MaintenanceCenter::profileFromRaw(profile))
        m_center.setProfile(*p);
}

void MaintenanceViewModel::toggle(const QString &job)
{
    if (const std::optional<Job> j = MaintenanceCenter::jobFromRaw(job))
        toggle(*j);
}

// Reads the selection from the model, not from a card, then goes through setSelected() and its
// checks.
void MaintenanceViewModel::toggle(Job job) { setSelected(job, !m_center.selection().contains(job)); }

// Clicks on cards reach the selection through here, so the rule below holds even if a card's look
// is out of date.
void MaintenanceViewModel::setSelected(Job job, bool on)
{
    // The selection stays as it is while a pass runs; unsupported jobs have no card or icon.
    if (m_center.isRunningAll() || !m_supported.contains(job))
        return;
    m_center.setSelected(job, on);
}

void MaintenanceViewModel::cancelCurrent() { m_center.cancelCurrent(); }

void MaintenanceViewModel::openLog()
{
    // Checked again at the click, since the file may have been removed or created after the last
    // look; the button's state follows from the same call.
    updateLogExists();
    if (m_logExists)
        Workspace::current().openUrl(QUrl::fromLocalFile(MaintenanceCenter::logFile()));
}

#include "moc_MaintenanceViewModel.cpp"
