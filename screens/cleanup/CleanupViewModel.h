#pragma once

#include "CleanupCategory.h"
#include "CleanupCenter.h"
#include "CleanupItem.h"
#include "CleanupRowModel.h"
#include "CleanupTexts.h"
#include "DialogRequest.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class ClockTimer;
class LayoutModel;

// The cleanup screen ("Bereinigen") over the cleanup model: every text, count
// and rule the screen shows, the confirmation, the scrolls it asks its list
// for (the jump to a category, the scroll after a deactivation) and the
// report box's dismissal, all timed by the model's clock. One per screen:
// made when the section is shown, its state starts afresh. Main thread only.
class CleanupViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(CleanupRowModel *rows READ rows CONSTANT FINAL)
    Q_PROPERTY(DialogSlot *dialog READ dialog CONSTANT FINAL)
    Q_PROPERTY(qreal buttonColumn READ buttonColumn CONSTANT FINAL)
    Q_PROPERTY(qreal statusColumn READ statusColumn CONSTANT FINAL)
    Q_PROPERTY(qreal sizeColumn READ sizeColumn CONSTANT FINAL)

    // Summary card.
    Q_PROPERTY(QString headline READ headline NOTIFY changed FINAL)
    // Also told as the time since the last scan moves on.
    Q_PROPERTY(QString subline READ subline NOTIFY sublineChanged FINAL)
    // The rescan button's tooltip, its keys spelt as this system spells them.
    Q_PROPERTY(QString rescanTooltip READ rescanTooltip CONSTANT FINAL)
    Q_PROPERTY(QString summarySymbol READ summarySymbol NOTIFY changed FINAL)
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY changed FINAL)
    Q_PROPERTY(bool isCleaning READ isCleaning NOTIFY changed FINAL)
    // The rescan button (and with it ⌘R) shows; else the progress bar.
    Q_PROPERTY(bool showsRescan READ showsRescan NOTIFY changed FINAL)
    // Negative: indeterminate.
    Q_PROPERTY(double progressFraction READ progressFraction NOTIFY changed FINAL)
    Q_PROPERTY(QString progressLabel READ progressLabel NOTIFY changed FINAL)

    Q_PROPERTY(bool hasFullDiskAccess READ hasFullDiskAccess NOTIFY changed FINAL)

    // Report box.
    Q_PROPERTY(bool hasReport READ hasReport NOTIFY changed FINAL)
    Q_PROPERTY(QString reportText READ reportText NOTIFY changed FINAL)
    Q_PROPERTY(QString reportTone READ reportTone NOTIFY changed FINAL)
    Q_PROPERTY(bool reportHovered READ reportHovered WRITE setReportHovered NOTIFY changed FINAL)
    // The keyboard focus is in the box: it stays as it does under the pointer.
    Q_PROPERTY(bool reportFocused READ reportFocused WRITE setReportFocused NOTIFY reportFocusedChanged FINAL)

    // Category block, column header, action bar. What depends on the
    // selection is told by selectionChanged, which also follows every
    // changed(); a selection change alone leaves the rest alone.
    Q_PROPERTY(bool showsCategories READ showsCategories NOTIFY changed FINAL)
    Q_PROPERTY(int selectableCount READ selectableCount NOTIFY selectionChanged FINAL)
    Q_PROPERTY(int selectedSelectableCount READ selectedSelectableCount NOTIFY selectionChanged FINAL)
    Q_PROPERTY(QString justActivated READ justActivated NOTIFY changed FINAL)
    Q_PROPERTY(QString selectionLine READ selectionLine NOTIFY selectionChanged FINAL)
    Q_PROPERTY(QString actionSubline READ actionSubline NOTIFY selectionChanged FINAL)
    Q_PROPERTY(bool canClean READ canClean NOTIFY selectionChanged FINAL)

    // Inactive block: [{category, title, symbol, teaser, developer}].
    // Told only when the enabled categories change, so the rows stay.
    Q_PROPERTY(QVariantList inactiveEveryday READ inactiveEveryday NOTIFY inactiveChanged FINAL)
    Q_PROPERTY(QVariantList inactiveDeveloper READ inactiveDeveloper NOTIFY inactiveChanged FINAL)
    Q_PROPERTY(bool hasInactive READ hasInactive NOTIFY inactiveChanged FINAL)

    Q_PROPERTY(qreal requiredWidth READ requiredWidth NOTIFY changed FINAL)

public:
    // Reportbox dismissal after this long without the pointer or the focus on it.
    static constexpr qint64 reportDismissMs = 10000;
    static constexpr qint64 jumpPollMs = 50;
    static constexpr int jumpPolls = 400;
    static constexpr qint64 contentPollMs = 100;
    static constexpr int contentPolls = 30;
    static constexpr qint64 settleMs = 120;
    // How often the subline's "Zuletzt geprüft …" is told anew.
    static constexpr qint64 sublineTickMs = 30000;

    // Observes CleanupCenter::shared(), or the model set by useCenter().
    explicit CleanupViewModel(QObject *parent = nullptr);
    CleanupViewModel(CleanupCenter &center, QObject *parent = nullptr);
    ~CleanupViewModel() override;

    // The model screens made from QML observe (tests); nullptr: the shared one.
    static void useCenter(CleanupCenter *center);

    CleanupRowModel *rows() { return &m_rows; }
    DialogSlot *dialog() { return &m_dialog; }
    qreal buttonColumn() const;
    qreal statusColumn() const;
    qreal sizeColumn() const;

    QString headline() const;
    QString subline() const;
    static QString rescanTooltip();
    QString summarySymbol() const;
    bool isScanning() const;
    bool isCleaning() const;
    bool showsRescan() const { return !isScanning() && !isCleaning(); }
    double progressFraction() const;
    QString progressLabel() const;
    bool hasFullDiskAccess() const { return m_hasFullDiskAccess; }

    bool hasReport() const;
    QString reportText() const;
    QString reportTone() const;
    bool reportHovered() const { return m_reportHovered; }
    void setReportHovered(bool hovered);
    bool reportFocused() const { return m_reportFocused; }
    void setReportFocused(bool focused);

    bool showsCategories() const { return !shownCategories().isEmpty(); }
    int selectableCount() const { return m_rows.selectableCount(); }
    int selectedSelectableCount() const { return m_rows.selectedSelectableCount(); }
    QString justActivated() const;
    QString selectionLine() const;
    QString actionSubline() const;
    bool canClean() const;
    // The dialog's message for the selection as it stands.
    QString confirmMessage() const;

    QVariantList inactiveEveryday() const { return inactive(false); }
    QVariantList inactiveDeveloper() const { return inactive(true); }
    bool hasInactive() const;
    qreal requiredWidth() const;

    // Everyday areas, then developer areas; empty before the first scan.
    QList<CleanupCategory> shownCategories() const;

    // The screen came into view (with the window's layout model, may be null) / left it.
    Q_INVOKABLE void appear(LayoutModel *layout = nullptr);
    Q_INVOKABLE void disappear();
    // The application became active.
    Q_INVOKABLE void applicationActivated();

    Q_INVOKABLE void rescan();
    Q_INVOKABLE void toggle(int row);
    // Every selectable finding of a category ("" for all) on or off.
    Q_INVOKABLE void setAll(const QString &category, bool selected);
    Q_INVOKABLE void activate(const QString &category);
    Q_INVOKABLE void deactivate(const QString &category);
    // The "Bereinigen" button: asks first or starts.
    Q_INVOKABLE void clean();
    Q_INVOKABLE void reveal(const QString &path);
    Q_INVOKABLE void openLog();
    Q_INVOKABLE void dismissReport();
    Q_INVOKABLE void openFullDiskAccess();
    Q_INVOKABLE void editSettings();

signals:
    void changed();
    void sublineChanged();
    void selectionChanged();
    void inactiveChanged();
    // A new report came while the screen shows (the box takes the focus
    // from a keyboard user).
    void reportShown();
    void reportFocusedChanged();
    // Scroll the list: target "top", a category's raw value or "weitere";
    // `durationMs` of an ease-in-out animation.
    void scrollRequested(const QString &target, int durationMs);

private:
    void connectCenter();
    void refreshRows();
    void refreshSelection();
    void reportArrived();
    void restartReportTimer();
    QVariantList inactive(bool developer) const;
    void ask();
    void confirmed(const CleanupCenter::Plan &shown);
    // Runs `plan` if it still holds when the run starts; otherwise asks anew.
    void startCleanup(const CleanupCenter::Plan &plan);
    void jump(CleanupCategory category);
    void cancelJump() { ++m_jumpTicket; }
    bool isShown(CleanupCategory category) const;
    void waitForSection(quint64 ticket, CleanupCategory category, int polls);
    void waitForContent(quint64 ticket, CleanupCategory category, int polls);
    void settle(quint64 ticket, CleanupCategory category);
    void after(qint64 ms, std::function<void()> fn);

    CleanupCenter &m_center;
    CleanupRowModel m_rows;
    DialogSlot m_dialog;
    bool m_hasFullDiskAccess = false;
    bool m_appeared = false;
    quint64 m_jumpTicket = 0;
    // How the rows follow the selection change this screen is making (a
    // select-all, a toggle); unset for changes from elsewhere.
    std::function<void()> m_expected;

    ClockTimer *m_reportTimer = nullptr;
    ClockTimer *m_sublineTimer = nullptr;
    bool m_reportHovered = false;
    bool m_reportFocused = false;
    quint64 m_shownReport = 0;
};
