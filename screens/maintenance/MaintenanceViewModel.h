#pragma once

#include "MaintenanceLooks.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class ClockTimer;
class DialogSlot;
class JobStripIconModel;
class LayoutModel;
class MaintenanceCardModel;
class SystemStatus;

// The "Wartung" screen: every text, card and strip state, the confirmations,
// the result box with its 10 s dismissal and the live panels, over one
// MaintenanceCenter and its SystemStatus. The QML binds and lays out.
// Every wait runs on the center's clock. Main thread only.
class MaintenanceViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(DialogSlot *dialog READ dialog CONSTANT FINAL)
    // The cards of the supported jobs, in Job order (MaintenanceCardModel).
    Q_PROPERTY(QList<QObject *> cards READ cards NOTIFY cardsChanged FINAL)
    // One icon per job (JobStripIconModel); `shown` tells which are in the strip.
    Q_PROPERTY(QList<QObject *> stripIcons READ stripIcons CONSTANT FINAL)
    Q_PROPERTY(int stripCount READ stripCount NOTIFY stateChanged FINAL)

    // Result box.
    Q_PROPERTY(bool summaryShown READ summaryShown NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool summaryAllGood READ summaryAllGood NOTIFY stateChanged FINAL)
    Q_PROPERTY(QString summaryText READ summaryText NOTIFY stateChanged FINAL)

    // Run-all bar.
    Q_PROPERTY(bool isRunningAll READ isRunningAll NOTIFY stateChanged FINAL)
    Q_PROPERTY(QString profile READ profile NOTIFY stateChanged FINAL)
    Q_PROPERTY(QVariantList profiles READ profiles CONSTANT FINAL)
    Q_PROPERTY(QString profileExplanation READ profileExplanation NOTIFY stateChanged FINAL)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY stateChanged FINAL)
    Q_PROPERTY(QString countLine READ countLine NOTIFY stateChanged FINAL)
    Q_PROPERTY(QString selectionLine READ selectionLine NOTIFY stateChanged FINAL)
    Q_PROPERTY(QString durationText READ durationText NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool runAllEnabled READ runAllEnabled NOTIFY stateChanged FINAL)
    Q_PROPERTY(QString passLine READ passLine NOTIFY stateChanged FINAL)
    Q_PROPERTY(QString stopNote READ stopNote NOTIFY stateChanged FINAL)
    Q_PROPERTY(double progressFraction READ progressFraction NOTIFY stateChanged FINAL)
    Q_PROPERTY(QString progressLabel READ progressLabel NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool stopEnabled READ stopEnabled NOTIFY stateChanged FINAL)

    // Note row and panels.
    Q_PROPERTY(QString noteText READ noteText NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool logExists READ logExists NOTIFY logExistsChanged FINAL)
    Q_PROPERTY(QString spotlightLine READ spotlightLine NOTIFY readingsChanged FINAL)
    Q_PROPERTY(bool hasMemory READ hasMemory NOTIFY readingsChanged FINAL)
    // [{fraction, colour}] of the memory bar, colours as Theme names with opacity.
    Q_PROPERTY(QVariantList memorySegments READ memorySegments NOTIFY readingsChanged FINAL)
    // [{label, value, colour, opacity, outlined}].
    Q_PROPERTY(QVariantList memoryLegend READ memoryLegend NOTIFY readingsChanged FINAL)
    Q_PROPERTY(QString pressureLine READ pressureLine NOTIFY readingsChanged FINAL)
    Q_PROPERTY(bool pressureIsHigh READ pressureIsHigh NOTIFY readingsChanged FINAL)
    Q_PROPERTY(QString memoryValue READ memoryValue NOTIFY readingsChanged FINAL)
    Q_PROPERTY(bool hasDisk READ hasDisk NOTIFY readingsChanged FINAL)
    Q_PROPERTY(QString availableText READ availableText NOTIFY readingsChanged FINAL)
    Q_PROPERTY(QString purgeableText READ purgeableText NOTIFY readingsChanged FINAL)
    Q_PROPERTY(QString snapshotSummary READ snapshotSummary NOTIFY readingsChanged FINAL)

public:
    using Job = MaintenanceCenter::Job;

    static constexpr qint64 summaryDelayMs = 10000;
    // "Alle ausführen" takes the place of "Anhalten" when a pass ends; it
    // takes clicks only this long after, so a late click on "Anhalten" starts
    // nothing.
    static constexpr qint64 runAllArmMs = 1000;
    static constexpr qreal screenWidth = 760;
    static inline const QString watcherName = QStringLiteral("wartung");

    // On MaintenanceCenter::shared(), or the center tests put in first.
    explicit MaintenanceViewModel(QObject *parent = nullptr);
    explicit MaintenanceViewModel(MaintenanceCenter &center, QObject *parent = nullptr);
    ~MaintenanceViewModel() override;
    // The center that models made from QML use; null restores the shared one.
    static void setCenterForNewModels(MaintenanceCenter *center);

    MaintenanceCenter &center() const { return m_center; }
    SystemStatus &status() const;
    DialogSlot *dialog() const { return m_dialog; }
    QList<QObject *> cards() const;
    QList<QObject *> stripIcons() const;
    MaintenanceCardModel *card(Job job) const;
    JobStripIconModel *stripIcon(Job job) const;
    int stripCount() const { return m_stripCount; }

    bool summaryShown() const { return m_center.summary().has_value(); }
    bool summaryAllGood() const;
    QString summaryText() const;
    bool isSummaryDismissalWaiting() const;

    bool isRunningAll() const { return m_center.isRunningAll(); }
    QString profile() const { return m_center.profileRaw(); }
    QVariantList profiles() const;
    QString profileExplanation() const;
    int selectedCount() const { return int(m_center.selectedJobs().size()); }
    QString countLine() const;
    QString selectionLine() const;
    QString durationText() const;
    bool runAllEnabled() const;
    QString passLine() const;
    QString stopNote() const;
    double progressFraction() const;
    QString progressLabel() const;
    bool stopEnabled() const { return m_center.isRunningAll() && !m_center.cancelRequested(); }

    QString noteText() const;
    bool helperEnabled() const;
    bool logExists() const { return m_logExists; }
    QString spotlightLine() const;
    bool hasMemory() const;
    QVariantList memorySegments() const;
    QVariantList memoryLegend() const;
    QString pressureLine() const;
    bool pressureIsHigh() const;
    QString memoryValue() const;
    bool hasDisk() const;
    QString availableText() const;
    QString purgeableText() const;
    QString snapshotSummary() const;

    // Dialog texts, built from the state of this moment.
    QString runAllMessage() const;
    QString snapshotMessage() const;

    // What the run-all dialog shows and its answer covers: the jobs in their
    // order and what each will do (the snapshots purgeable removes, whether a
    // password is asked), and the profile they come from.
    struct RunAllContent
    {
        MaintenanceCenter::Profile profile = MaintenanceCenter::Profile::thorough;
        QList<Job> jobs;
        QList<LocalSnapshot> snapshots;
        bool helperEnabled = false;
        QString message;
        bool operator==(const RunAllContent &) const = default;
    };
    RunAllContent runAllContent() const;

    // The screen came into view (reports its width, watches the readings and
    // reads them afresh) or left it.
    Q_INVOKABLE void appear(LayoutModel *layout = nullptr);
    Q_INVOKABLE void disappear();

    // A card's action: runs the job, after the confirmation its setting asks for.
    Q_INVOKABLE void runJob(const QString &job);
    void runJob(Job job);
    // "Alle ausführen": asks when either "asksBeforeMaintenance" asks, or
    // "asksBeforeSnapshots" asks while the pass would remove snapshots.
    Q_INVOKABLE void runAll();
    // "Anhalten": the pass stops after the running job.
    Q_INVOKABLE void stopPass();
    Q_INVOKABLE void setProfile(const QString &profile);
    Q_INVOKABLE void toggle(const QString &job);
    void toggle(Job job);
    void setSelected(Job job, bool on);
    Q_INVOKABLE void cancelCurrent();
    // "OK" of the result box, and the pointer over it.
    Q_INVOKABLE void dismissSummary();
    Q_INVOKABLE void setSummaryHovered(bool hovered);
    Q_INVOKABLE void openLog();

signals:
    void cardsChanged();
    void stateChanged();
    void readingsChanged();
    void logExistsChanged();
    // A pass moved to this job: its card goes to the middle of the list.
    void scrollRequested(const QString &job);

private:
    void update();
    void updateLogExists();
    void updateSupported();
    void restartSummaryDismissal();
    // Asks, and runs `run` only when what `now` gives is still what was
    // shown when the answer comes; otherwise asks again with the present.
    // A `lead` goes before the message: why it asks again.
    template <typename Content>
    void confirm(const QString &title, const QString &button, std::function<Content()> now,
                 std::function<QString(const Content &)> message, std::function<void()> run,
                 const QString &lead = QString());
    // The snapshot question, for the snapshots the status holds now.
    void confirmSnapshots(const QString &lead = QString());
    // The removal found other snapshots than confirmed: the question comes
    // again with the new list (after the pass, when one runs).
    void snapshotsChangedBeforeRemoval();
    bool asks(QLatin1StringView key) const;
    bool hasSnapshots() const;
    void connectModel();

    MaintenanceCenter &m_center;
    DialogSlot *m_dialog = nullptr;
    QList<MaintenanceCardModel *> m_allCards;
    QList<Job> m_supported;
    QList<JobStripIconModel *> m_icons;
    int m_stripCount = 0;
    std::optional<Job> m_currentPassJob;
    bool m_logExists = false;
    bool m_watching = false;
    // The result box's dismissal belongs to the summary it was started for.
    ClockTimer *m_summaryDismissal = nullptr;
    ClockTimer *m_runAllArming = nullptr;
    bool m_wasRunningAll = false;
    bool m_asksSnapshotsAfterPass = false;
    std::optional<MaintenanceCenter::Summary> m_summaryTimed;
    bool m_summaryHovered = false;
};
