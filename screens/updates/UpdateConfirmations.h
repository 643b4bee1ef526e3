#pragma once

#include "UpdateInfo.h"

#include <QObject>
#include <QString>

#include <optional>

class DialogSlot;
class RunningApps;
class UpdateCenter;

// The questions before an install on the updates screen, in the screen's one
// dialog slot: the confirmation of an update (its text follows whether the
// application runs) and the question to install anyway despite a failed
// check (its text follows the row's state). An open question whose text
// changes is asked again with the new text; only the answer to the question
// shown last counts. GUI thread only.
class UpdateConfirmations : public QObject
{
    Q_OBJECT

public:
    // `running` may be null: the question then never reads as running.
    UpdateConfirmations(DialogSlot &dialog, UpdateCenter &center, RunningApps *running, QObject *parent = nullptr);
    ~UpdateConfirmations() override;

    // The application's URL of the open question, or empty.
    QString confirming() const { return m_confirming ? m_confirming->id() : QString(); }
    QString overriding() const { return m_overriding ? m_overriding->id() : QString(); }
    QString confirmTitle() const;
    QString confirmMessage() const;
    QString overrideTitle() const;
    QString overrideMessage() const;

    // "Installieren" performs the update.
    void confirm(const UpdateInfo &info);
    // "Trotzdem installieren" installs despite the failed check.
    void askOverride(const UpdateInfo &info);
    // Another question takes the slot: an open install question is gone and
    // its late answer counts for nothing.
    void yieldSlot();
    // Asks the open question again where its text changed.
    void follow();

signals:
    // The open question changed (another, or none).
    void changed();

private:
    bool isRunning(const QString &bundleID) const;
    void showConfirm();
    void showOverride();
    void setObservingRunning(bool on);

    DialogSlot &m_dialog;
    UpdateCenter &m_center;
    RunningApps *m_running = nullptr;
    std::optional<UpdateInfo> m_confirming;
    std::optional<UpdateInfo> m_overriding;
    quint64 m_generation = 0;
    QString m_shownTitle;
    QString m_shownMessage;
    bool m_observingRunning = false;
};
