#pragma once

#include "UpdateInfo.h"
#include "UpdatesSections.h"
#include "UpdatesSettings.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class AppLauncher;
class AppLibrary;
class Clock;
class ClockTimer;
class Defaults;
class DialogSlot;
class LayoutModel;
class RunningApps;
class UpdateCenter;
class UpdateConfirmations;
class UpdateRowsModel;
class UpdatesListModel;
struct RecentUpdate;
namespace InAppUpdateTrigger {
class Accessibility;
}

// The "Updates" screen over one UpdateCenter: the summary header, the
// Accessibility hint, the notice with its 8 s dismissal and what a row's
// buttons do. Its parts: the rows of every section (UpdatesSections), the
// screen's stored choices (UpdatesSettings) and the questions before an
// install (UpdateConfirmations), all in the one dialog slot. Every text is
// finished here or in its parts; the QML binds and lays out. Main thread only.
class UpdatesViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(DialogSlot *dialog READ dialog CONSTANT FINAL)

    // Summary header.
    Q_PROPERTY(QString headline READ headline NOTIFY summaryChanged FINAL)
    Q_PROPERTY(QString subline READ subline NOTIFY summaryChanged FINAL)
    Q_PROPERTY(QString summarySymbol READ summarySymbol NOTIFY summaryChanged FINAL)
    Q_PROPERTY(QString summaryColor READ summaryColor NOTIFY summaryChanged FINAL)
    Q_PROPERTY(bool isChecking READ isChecking NOTIFY summaryChanged FINAL)
    Q_PROPERTY(QString checkLabel READ checkLabel NOTIFY summaryChanged FINAL)
    Q_PROPERTY(QVariant checkFraction READ checkFraction NOTIFY summaryChanged FINAL)
    Q_PROPERTY(QString checkTooltip READ checkTooltip CONSTANT FINAL)
    Q_PROPERTY(bool showsAccessibilityHint READ showsAccessibilityHint NOTIFY sectionsChanged FINAL)
    // Why this system cannot grant the permission at all (the hint says so
    // and offers no button); empty where the user can grant it.
    Q_PROPERTY(QString accessibilityUnavailable READ accessibilityUnavailable CONSTANT FINAL)

    // Notice.
    Q_PROPERTY(bool hasNotice READ hasNotice NOTIFY noticeChanged FINAL)
    Q_PROPERTY(QString noticeText READ noticeText NOTIFY noticeChanged FINAL)
    Q_PROPERTY(bool noticeOk READ noticeOk NOTIFY noticeChanged FINAL)

    // Sections.
    Q_PROPERTY(UpdateRowsModel *recent READ recent CONSTANT FINAL)
    Q_PROPERTY(UpdateRowsModel *available READ available CONSTANT FINAL)
    Q_PROPERTY(UpdateRowsModel *skipped READ skipped CONSTANT FINAL)
    Q_PROPERTY(UpdateRowsModel *managed READ managed CONSTANT FINAL)
    Q_PROPERTY(UpdateRowsModel *unconfirmed READ unconfirmed CONSTANT FINAL)
    Q_PROPERTY(UpdateRowsModel *upToDate READ upToDate CONSTANT FINAL)
    Q_PROPERTY(UpdateRowsModel *unknown READ unknown CONSTANT FINAL)
    // Every section below the summary, flat, for the one list view.
    Q_PROPERTY(UpdatesListModel *list READ list CONSTANT FINAL)
    // [{kind, title, explanation, rows}] of the by-kind cards with rows.
    Q_PROPERTY(QVariantList kindCards READ kindCards NOTIFY sectionsChanged FINAL)
    Q_PROPERTY(int availableCount READ availableCount NOTIFY sectionsChanged FINAL)
    Q_PROPERTY(QString availableHeader READ availableHeader NOTIFY sectionsChanged FINAL)
    Q_PROPERTY(QString recentTitle READ recentTitle NOTIFY sectionsChanged FINAL)
    Q_PROPERTY(bool recentHasDownloads READ recentHasDownloads NOTIFY sectionsChanged FINAL)
    Q_PROPERTY(bool recentHasPrevious READ recentHasPrevious NOTIFY sectionsChanged FINAL)
    Q_PROPERTY(bool managedReservesMiddle READ managedReservesMiddle NOTIFY sectionsChanged FINAL)
    Q_PROPERTY(bool unknownReservesMiddle READ unknownReservesMiddle NOTIFY sectionsChanged FINAL)
    Q_PROPERTY(QString managedFooter READ managedFooter CONSTANT FINAL)
    Q_PROPERTY(QString unknownFooter READ unknownFooter NOTIFY sectionsChanged FINAL)
    Q_PROPERTY(QString unconfirmedFooter READ unconfirmedFooter CONSTANT FINAL)
    Q_PROPERTY(QDateTime now READ now NOTIFY tick FINAL)

    // Settings.
    Q_PROPERTY(QString arrangement READ arrangement NOTIFY settingsChanged FINAL)
    Q_PROPERTY(QString kindFilter READ kindFilter NOTIFY settingsChanged FINAL)
    // [{value, title}]: "all", then each kind with updates; a divider is the QML's.
    Q_PROPERTY(QVariantList kindEntries READ kindEntries NOTIFY sectionsChanged FINAL)
    Q_PROPERTY(bool filterHidesAll READ filterHidesAll NOTIFY sectionsChanged FINAL)
    Q_PROPERTY(bool showsManaged READ showsManaged NOTIFY settingsChanged FINAL)
    Q_PROPERTY(bool showsUnconfirmed READ showsUnconfirmed NOTIFY settingsChanged FINAL)
    Q_PROPERTY(bool showsUpToDate READ showsUpToDate NOTIFY settingsChanged FINAL)
    Q_PROPERTY(bool showsUnknown READ showsUnknown NOTIFY settingsChanged FINAL)

    // The dialogs' fields: the application's URL, or empty.
    Q_PROPERTY(QString confirming READ confirming NOTIFY dialogChanged FINAL)
    Q_PROPERTY(QString overriding READ overriding NOTIFY dialogChanged FINAL)

public:
    struct Environment
    {
        UpdateCenter *center = nullptr;
        Defaults *defaults = nullptr;
        const Clock *clock = nullptr;
        RunningApps *running = nullptr;
        AppLauncher *launcher = nullptr;
        InAppUpdateTrigger::Accessibility *accessibility = nullptr;
        AppLibrary *library = nullptr; // for the uninstall shortcut
        QString processorName;
        QString macOSVersion;
        // The real system.
        static Environment system();
    };

    static constexpr qint64 noticeDelayMs = 8000;
    static constexpr qint64 tickMs = 30000;

    explicit UpdatesViewModel(QObject *parent = nullptr);
    explicit UpdatesViewModel(const Environment &environment, QObject *parent = nullptr);
    ~UpdatesViewModel() override;
    // The environment that models made from QML use; none restores the system.
    static void setEnvironmentForNewModels(const std::optional<Environment> &environment);
    // The app's one library (the shell sets it), for the uninstall shortcut.
    static void setLibrary(AppLibrary *library);

    UpdateCenter &center() const { return *m_env.center; }
    DialogSlot *dialog() const { return m_dialog; }

    QString headline() const;
    QString subline() const;
    QString summarySymbol() const;
    QString summaryColor() const;
    // The applications under "Nicht prüfbar".
    int uncheckedCount() const;
    bool isChecking() const;
    QString checkLabel() const;
    QVariant checkFraction() const;
    QString checkTooltip() const;
    bool showsAccessibilityHint() const;
    bool hasAccessibility() const { return m_hasAccessibility; }
    QString accessibilityUnavailable() const;

    bool hasNotice() const;
    QString noticeText() const;
    bool noticeOk() const;
    bool isNoticeDismissalWaiting() const;

    UpdateRowsModel *recent() const { return m_sections.recent(); }
    UpdateRowsModel *available() const { return m_sections.available(); }
    UpdateRowsModel *skipped() const { return m_sections.skipped(); }
    UpdateRowsModel *managed() const { return m_sections.managed(); }
    UpdateRowsModel *unconfirmed() const { return m_sections.unconfirmed(); }
    UpdateRowsModel *upToDate() const { return m_sections.upToDate(); }
    UpdateRowsModel *unknown() const { return m_sections.unknown(); }
    UpdateRowsModel *kindRows(const QString &kind) const;
    UpdatesListModel *list() const { return m_list; }
    QVariantList kindCards() const;
    int availableCount() const { return int(m_sections.availableList().size()); }
    QString availableHeader() const;
    QString recentTitle() const;
    bool recentHasDownloads() const { return m_sections.recentHasDownloads(); }
    bool recentHasPrevious() const { return m_sections.recentHasPrevious(); }
    bool managedReservesMiddle() const { return m_sections.managedReservesMiddle(); }
    bool unknownReservesMiddle() const { return m_sections.unknownReservesMiddle(); }
    QString managedFooter() const;
    QString unknownFooter() const;
    QString unconfirmedFooter() const;
    QDateTime now() const;

    QString arrangement() const;
    QString kindFilter() const;
    QVariantList kindEntries() const;
    bool filterHidesAll() const;
    bool showsManaged() const;
    bool showsUnconfirmed() const;
    bool showsUpToDate() const;
    bool showsUnknown() const;

    // The available updates after the kind filter, in name order.
    QList<UpdateInfo> filteredAvailable() const;
    int count(const QString &kind) const;

    QString confirming() const;
    QString overriding() const;
    QString confirmTitle() const;
    QString confirmMessage() const;
    QString overrideTitle() const;
    QString overrideMessage() const;

    // The screen came into view: reports `gridWidth` + its frame and its
    // least width to the layout, asks for notification permission, checks or refreshes.
    Q_INVOKABLE void appear(LayoutModel *layout, double gridWidth, bool compact);
    static double detailWidth(double gridWidth, bool compact) { return gridWidth + (compact ? 458 : 470); }
    // The least width the rows can be laid out in: the trailing columns of
    // the widest row (a badge and three button-wide slots, 10 apart, and the
    // uninstall shortcut), the icon beside 280 for the name and the version
    // line with its badge, the card's and the screen's padding. The main
    // window grows to it in every mode.
    static double minimumWidth(double buttonWidth, bool showsUninstall, bool compact)
    {
        return 4 * buttonWidth + 3 * 10 + (showsUninstall ? 44 + 10 : 0) + 34 + 12 + 280 + 12 + 2 * 14
               + 2 * (compact ? 14 : 20);
    }
    // The app became active: the Accessibility trust and the recent rows anew.
    Q_INVOKABLE void becameActive();

    // Header.
    Q_INVOKABLE void check();
    Q_INVOKABLE void requestAccessibility();
    Q_INVOKABLE void dismissNotice();
    Q_INVOKABLE void setNoticeHovered(bool hovered);

    // Settings.
    Q_INVOKABLE void setArrangement(const QString &arrangement);
    Q_INVOKABLE void setKindFilter(const QString &filter);
    Q_INVOKABLE void toggleGroup(const QString &group);
    Q_INVOKABLE QString groupAccessibleName(const QString &title, int count, bool isOpen) const;

    // Rows, by the application's URL.
    Q_INVOKABLE void start(const QString &url);
    Q_INVOKABLE void skip(const QString &url);
    Q_INVOKABLE void unskip(const QString &url);
    Q_INVOKABLE void resetState(const QString &url);
    Q_INVOKABLE void retry(const QString &url);
    Q_INVOKABLE void stopWatching(const QString &url);
    Q_INVOKABLE void updateInApp(const QString &url);
    Q_INVOKABLE void checkInApp(const QString &url);
    Q_INVOKABLE void restartToInstall(const QString &url);
    Q_INVOKABLE void openDirectDownload(const QString &url);
    Q_INVOKABLE void openDownloadPage(const QString &url);
    Q_INVOKABLE void askOverride(const QString &url);
    Q_INVOKABLE void openApp(const QString &url);
    // An address of a feed or bundle (release notes, home page).
    Q_INVOKABLE void openAddress(const QString &address);
    // A row's trailing button, as its row says.
    Q_INVOKABLE void trailingAction(const QString &section, const QString &url);

    // Recent rows, by the entry's id.
    Q_INVOKABLE void dismissRecent(const QString &id);
    Q_INVOKABLE void dismissAllRecent();
    Q_INVOKABLE void askRestore(const QString &id);
    Q_INVOKABLE void askTrash(const QString &id);
    // The uninstall shortcut: the uninstall section with this application.
    Q_INVOKABLE void requestUninstall(const QString &url);

signals:
    void summaryChanged();
    void sectionsChanged();
    void noticeChanged();
    void settingsChanged();
    void dialogChanged();
    void tick();

private:
    void connectCenter();
    void updateSummary();
    void updateSections();
    void updateStates();
    void updateRecent();
    void restartNoticeDismissal();
    // The flat list anew from the sections, the settings and the open groups.
    void layoutList();
    std::optional<UpdateInfo> findAnywhere(const QString &url) const;
    std::optional<RecentUpdate> findRecent(const QString &id) const;

    Environment m_env;
    QPointer<LayoutModel> m_layout; // holds this screen's least width
    DialogSlot *m_dialog = nullptr;
    UpdatesSettings m_settings;
    UpdatesSections m_sections;
    UpdateConfirmations *m_confirmations = nullptr;
    UpdatesListModel *m_list = nullptr;
    bool m_hasAccessibility = false;
    ClockTimer *m_noticeDismissal = nullptr;
    ClockTimer *m_ticker = nullptr;
    bool m_noticeHovered = false;
    QVariant m_noticeTimed;
};
