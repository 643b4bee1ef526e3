#pragma once

#include "Privileged.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class Clock;

// What the permissions page shows and does: the privileged helper's
// registration and Full Disk Access. Both are read when the page is made and
// again each time the app becomes active; after the user was sent to the
// system settings a watcher reads them every 2 s, at most 150 times, and ends
// at the first change. Registering, approving and unregistering run off the
// GUI thread (they wait for the service manager or the administrator
// prompt); `isBusy()` meanwhile. Where no settings page approves the helper
// (Linux), the page names the administrator's step and its button runs it.
// Full Disk Access counts as the uninstall screen counts it: granted, or
// every protected place of the home readable where the system has no such
// grant. GUI thread only.
class PermissionSettings : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 checkIntervalMs = 2000;
    static constexpr int maxChecks = 150;

    // Keys of the page's buttons.
    static const QString registerKey;
    static const QString unregisterKey;
    static const QString approvalKey;
    static const QString fullDiskAccessKey;
    static const QString revealKey;

    explicit PermissionSettings(const Clock &clock, QObject *parent = nullptr);
    ~PermissionSettings() override;

    bool hasFullDiskAccess() const { return m_hasFullDiskAccess; }
    Privileged::HelperStatus helperStatus() const { return m_helperStatus; }
    const std::optional<QString> &helperError() const { return m_helperError; }
    // A registration or unregistration waits for the service manager.
    bool isBusy() const { return m_busy; }
    int runningWatchers() const { return m_watchers; }

    // The sentence under "Ohne Passwort-Abfragen arbeiten" for `status`;
    // `approvalStep` is the administrator's step where no settings page
    // approves the helper (Privileged::approvalStep()), `refusal` why this
    // bundle's helper cannot be set up (Privileged::helperRefusal()).
    static QString helperDetail(Privileged::HelperStatus status, const QString &approvalStep = {},
                                const std::optional<QString> &refusal = std::nullopt);
    // Why the helper cannot be set up from this bundle, read with the status.
    const std::optional<QString> &helperRefusal() const { return m_helperRefusal; }
    // With a refusal: a registration made before still held, which
    // "Entfernen" withdraws.
    bool helperHeldDespiteRefusal() const { return m_helperHeld; }
    // The administrator's step the page names, empty where the system's
    // settings approve the helper.
    const QString &approvalStep() const { return m_approvalStep; }
    // The holder of the app's signing certificate: the name under which the
    // system may list the helper for approval.
    static QString certificateHolder();

    // Does what the button `key` stands for; false for a key of no button here.
    bool trigger(const QString &key);

    void registerHelper();
    void unregisterHelper();
    // The approval place of the service manager or the administrator's step
    // (off the GUI thread), then the approval watcher.
    void openApprovalSettings();
    // The Full Disk Access pane, then the grant watcher.
    void openFullDiskAccessSettings();
    void revealApp();
    // Both grants read afresh; the error row stays.
    void refresh();
    void watchApproval();
    void watchFullDiskAccess();

signals:
    void changed();

private:
    // Calls `check` every 2 s until it returns false or has run 150 times.
    void watch(std::function<bool()> check);
    void setFullDiskAccess(bool granted);
    void setHelperStatus(Privileged::HelperStatus status);
    void registered(const Privileged::Enabling &enabling);
    void approved(const std::optional<QString> &failure, Privileged::HelperStatus status);

    const Clock &m_clock;
    bool m_hasFullDiskAccess = false;
    Privileged::HelperStatus m_helperStatus = Privileged::HelperStatus::unavailable;
    std::optional<QString> m_helperError;
    std::optional<QString> m_helperRefusal;
    bool m_helperHeld = false;
    QString m_approvalStep;
    bool m_busy = false;
    int m_watchers = 0;
};
