#pragma once

#include "AppRecords.h"
#include "SidebarItem.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// The update center as far as the layers below it need it: the request to
// the main window to show a section, and what the app library reports after
// removing or restoring an application. The update center (updates/center)
// fills the actions when it is made. Main thread only.
class UpdateCenterLink : public QObject
{
    Q_OBJECT
    // The requested section's raw value, or "" for none (QML).
    Q_PROPERTY(QString requestedSectionName READ requestedSectionName WRITE setRequestedSectionName
                   NOTIFY requestedSectionChanged FINAL)

public:
    static UpdateCenterLink &shared();

    std::optional<SidebarItem> requestedSection() const { return m_requestedSection; }
    // Observers are told only when the value changes.
    void setRequestedSection(std::optional<SidebarItem> section);

    QString requestedSectionName() const;
    void setRequestedSectionName(const QString &name);

    // Asks the main window to show the developer section and brings it forward.
    Q_INVOKABLE void showMavrix();

    // Drops everything kept for the application's bundle (it was removed).
    void forget(const InstalledApp &app);
    // Reads the application again and checks it anew (it was put back).
    // Returns at once; the check runs in the updates layer.
    void recheck(const InstalledApp &app);
    // The update center does the work; until it is made both do nothing.
    using AppAction = std::function<void(const InstalledApp &)>;
    void setAppActions(AppAction forget, AppAction recheck);

signals:
    void requestedSectionChanged();

private:
    UpdateCenterLink() = default;
    std::optional<SidebarItem> m_requestedSection;
    AppAction m_forget;
    AppAction m_recheck;
};
