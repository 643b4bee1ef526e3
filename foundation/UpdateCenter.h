#pragma once

#include "SidebarItem.h"

#include <QObject>
#include <QString>

#include <optional>

// The shared update center as far as the foundation and the interface kit
// need it: the request to the main window to show a section. The updates
// subsystem grows this class. Main thread only.
class UpdateCenter : public QObject
{
    Q_OBJECT
    // The requested section's raw value, or "" for none (QML).
    Q_PROPERTY(QString requestedSectionName READ requestedSectionName WRITE setRequestedSectionName
                   NOTIFY requestedSectionChanged FINAL)

public:
    static UpdateCenter &shared();

    std::optional<SidebarItem> requestedSection() const { return m_requestedSection; }
    // Observers are told only when the value changes.
    void setRequestedSection(std::optional<SidebarItem> section);

    QString requestedSectionName() const;
    void setRequestedSectionName(const QString &name);

    // Asks the main window to show the developer section and brings it forward.
    Q_INVOKABLE void showMavrix();

signals:
    void requestedSectionChanged();

private:
    UpdateCenter() = default;
    std::optional<SidebarItem> m_requestedSection;
};
