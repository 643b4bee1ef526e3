#pragma once

#include "AppDetailFlows.h"
#include "AppRecords.h"
#include "Preferences.h"
#include "RemovalReport.h"

#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class AppLibrary;
class DialogSlot;
class LayoutModel;

// The detail pane of one application in the uninstall section: its header,
// the leftovers found (grouped by kind, with the selection), the removal
// with its confirmation and quit request, the result and the undo. Every
// text and rule lives here; AppDetailView.qml binds and lays out. The work
// itself runs in AppDetailFlows, so it finishes when the pane is gone.
// GUI thread only.
class AppDetailViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString appURL READ appURL WRITE setAppURL NOTIFY appChanged FINAL)
    Q_PROPERTY(LayoutModel *layout READ layout WRITE setLayout NOTIFY layoutChanged FINAL)
    Q_PROPERTY(DialogSlot *dialog READ dialog CONSTANT FINAL)
    Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged FINAL)
    // The phase's case name ("ready"), for the view.
    Q_PROPERTY(QString phaseName READ phaseName NOTIFY phaseChanged FINAL)
    Q_PROPERTY(QString progressText READ progressText NOTIFY phaseChanged FINAL)

    // Header.
    Q_PROPERTY(QString appName READ appName NOTIFY appChanged FINAL)
    Q_PROPERTY(QString versionLine READ versionLine NOTIFY appChanged FINAL)
    Q_PROPERTY(QString bundleID READ bundleID NOTIFY appChanged FINAL)
    Q_PROPERTY(QString bundleIDTooltip READ bundleIDTooltip NOTIFY appChanged FINAL)
    Q_PROPERTY(QVariantList badges READ badges NOTIFY appChanged FINAL)

    // List (ready).
    Q_PROPERTY(QVariantList groups READ groups NOTIFY leftoversChanged FINAL)
    Q_PROPERTY(int leftoverCount READ leftoverCount NOTIFY leftoversChanged FINAL)
    Q_PROPERTY(QStringList selectedIDs READ selectedIDs NOTIFY selectionChanged FINAL)
    Q_PROPERTY(int selectAllState READ selectAllState NOTIFY selectionChanged FINAL) // Qt::CheckState
    Q_PROPERTY(bool showsCopyHint READ showsCopyHint NOTIFY leftoversChanged FINAL)
    Q_PROPERTY(bool showsLikelyHint READ showsLikelyHint NOTIFY leftoversChanged FINAL)
    Q_PROPERTY(bool isPermanent READ isPermanent NOTIFY modeChanged FINAL)
    Q_PROPERTY(QString selectionLine READ selectionLine NOTIFY selectionChanged FINAL)
    Q_PROPERTY(QString adminLine READ adminLine NOTIFY selectionChanged FINAL)
    Q_PROPERTY(QString removeButtonTitle READ removeButtonTitle NOTIFY modeChanged FINAL)
    Q_PROPERTY(bool canRemove READ canRemove NOTIFY selectionChanged FINAL)
    Q_PROPERTY(qreal requiredWidth READ requiredWidth NOTIFY leftoversChanged FINAL)
    // The pane's width with every leftover row whole (AppDetailTexts).
    Q_PROPERTY(qreal wholeRowsWidth READ wholeRowsWidth NOTIFY leftoversChanged FINAL)
    // {action, status, size}: the fixed widths of the trailing columns.
    Q_PROPERTY(QVariantMap columns READ columns CONSTANT FINAL)

    // Result of a removal (finished).
    Q_PROPERTY(QString successText READ successText NOTIFY phaseChanged FINAL)
    Q_PROPERTY(bool showsCancelNote READ showsCancelNote NOTIFY phaseChanged FINAL)
    Q_PROPERTY(bool showsUndoNote READ showsUndoNote NOTIFY phaseChanged FINAL)
    Q_PROPERTY(bool showsTrashButton READ showsTrashButton NOTIFY phaseChanged FINAL)
    Q_PROPERTY(QVariantList failures READ failures NOTIFY phaseChanged FINAL)
    Q_PROPERTY(bool canRestore READ canRestore NOTIFY phaseChanged FINAL)
    Q_PROPERTY(QString finishTitle READ finishTitle NOTIFY phaseChanged FINAL)
    Q_PROPERTY(QString finishHint READ finishHint NOTIFY phaseChanged FINAL)
    Q_PROPERTY(QString finishTooltip READ finishTooltip NOTIFY phaseChanged FINAL)

    // Result of a restore (restored).
    Q_PROPERTY(QString restoreSuccessText READ restoreSuccessText NOTIFY phaseChanged FINAL)
    Q_PROPERTY(bool restoreCancelled READ restoreCancelled NOTIFY phaseChanged FINAL)
    Q_PROPERTY(QVariantList restoreFailures READ restoreFailures NOTIFY phaseChanged FINAL)

public:
    enum class Phase { searching, ready, removing, restoring, finished, restored };
    Q_ENUM(Phase)

    explicit AppDetailViewModel(QObject *parent = nullptr);
    ~AppDetailViewModel() override;

    // The library (default: the flows' library) and the flows (default:
    // the shared ones); set before the application.
    void setLibrary(AppLibrary *library);
    void setFlows(AppDetailFlows *flows);

    // Starts the pane for the application (once): a result still waiting or
    // work still running for it, else its stored report, else a search.
    void setApp(const InstalledApp &app);
    QString appURL() const { return m_app ? m_app->url : QString(); }
    void setAppURL(const QString &url);
    const std::optional<InstalledApp> &app() const { return m_app; }

    LayoutModel *layout() const { return m_layout; }
    void setLayout(LayoutModel *layout);
    DialogSlot *dialog() const { return m_dialog; }

    Phase phase() const { return m_phase; }
    QString phaseName() const;
    QString progressText() const;
    QString appName() const;
    QString versionLine() const;
    QString bundleID() const;
    QString bundleIDTooltip() const;
    QVariantList badges() const;

    const QList<Leftover> &leftovers() const { return m_leftovers; }
    QList<Leftover> selectedItems() const;
    QVariantList groups() const;
    int leftoverCount() const { return int(m_leftovers.size()); }
    QStringList selectedIDs() const;
    int selectAllState() const;
    bool showsCopyHint() const;
    bool showsLikelyHint() const;
    bool isPermanent() const { return removalMode() == RemovalMode::permanent; }
    QString selectionLine() const;
    QString adminLine() const;
    QString removeButtonTitle() const;
    bool canRemove() const { return m_phase == Phase::ready && !m_quitting && !selectedItems().isEmpty(); }
    // The app was asked to quit and the pane waits for it.
    bool isQuitting() const { return m_quitting; }
    qreal requiredWidth() const;
    qreal wholeRowsWidth() const;
    QVariantMap columns() const;

    const std::optional<RemovalReport> &report() const { return m_report; }
    const std::optional<RestoreReport> &restoreReport() const { return m_restore; }
    QString successText() const;
    bool showsCancelNote() const;
    bool showsUndoNote() const;
    bool showsTrashButton() const;
    QVariantList failures() const;
    bool canRestore() const;
    QString finishTitle() const;
    QString finishHint() const;
    QString finishTooltip() const;
    QString restoreSuccessText() const;
    bool restoreCancelled() const;
    QVariantList restoreFailures() const;

    // Settings, read through the engines' own readers each time.
    static RemovalMode removalMode();

    Q_INVOKABLE void search();
    Q_INVOKABLE void setSelected(const QString &id, bool on);
    Q_INVOKABLE void toggle(const QString &id);
    Q_INVOKABLE void setAllSelected(bool on);
    // The remove button and Ctrl+Backspace: the still-open alert while the
    // app runs, else the removal request.
    Q_INVOKABLE void removeClicked();
    void requestRemoval();
    Q_INVOKABLE void undo();
    Q_INVOKABLE void finish();
    // "Fertig" of the restored bar.
    Q_INVOKABLE void restoredDone();

    Q_INVOKABLE void showLog() const;
    Q_INVOKABLE void openTrash() const;
    Q_INVOKABLE void revealApp() const;
    Q_INVOKABLE void reveal(const QString &id) const;
    Q_INVOKABLE void copyPath(const QString &id) const;

signals:
    void appChanged();
    void layoutChanged();
    void phaseChanged();
    void leftoversChanged();
    void selectionChanged();
    void modeChanged();
    // The case is closed and the application left the list: the owner
    // clears its selection and drops the pane.
    void closeRequested();

private:
    void setPhase(Phase phase);
    // `asksAgain`: a removal this pane started found changed files.
    void takeOutcome(bool asksAgain);
    // Lists what a search found; `keepsChoices` keeps the ticks of entries
    // listed before.
    void show(const AppDetailFlows::Found &found, bool keepsChoices);
    void remove();
    void askToQuit();
    void setQuitting(bool quitting);
    void confirmRemoval();
    void writeWidth();
    const Leftover *leftover(const QString &id) const;
    void flowsFinished(const QString &url);
    // The library's apps as the finder judges them (their sizes left out):
    // another copy or another app changes which items are this app's.
    QList<InstalledApp> appsForFinder() const;
    // A rescan changed the apps the list was found among: it is found again
    // among the new ones, the user's ticks kept.
    void followLibrary();

    QPointer<AppLibrary> m_library;
    AppDetailFlows *m_flows = nullptr;
    QPointer<LayoutModel> m_layout;
    DialogSlot *m_dialog = nullptr;
    std::optional<InstalledApp> m_app;
    Phase m_phase = Phase::searching;
    RemovalMode m_runningMode = RemovalMode::trash;
    QList<Leftover> m_leftovers;
    AppDetailFlows::BundleStamp m_bundle; // the bundle as the last search found it
    QSet<QString> m_selected;
    std::optional<RemovalReport> m_report;
    std::optional<RestoreReport> m_restore;
    quint64 m_searchGeneration = 0;
    QList<InstalledApp> m_foundAmong; // appsForFinder() of the listed search
    bool m_quitting = false;
};
