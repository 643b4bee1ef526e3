#pragma once

#include "SidebarItem.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

// What every list of sections shows: titles, symbols, order, and the stored
// raw values. Pure functions; the QML face below hands them to the views.
namespace Sections {

QList<SidebarItem> all();
QString rawValue(SidebarItem item);
// Exact, case-sensitive; "dashboard" and "" are no section.
std::optional<SidebarItem> fromRaw(const QString &raw);
// The display title; the developer add-on keeps its brand name untranslated.
QString title(SidebarItem item);
QString symbol(SidebarItem item);
// Moves by `offset` through the order, stopping at the first and last.
SidebarItem step(SidebarItem from, int offset);

// The screen's empty state while the section has nothing to show yet.
QString emptyTitle(SidebarItem item);
QString emptyText(SidebarItem item);

} // namespace Sections

// QML face of Sections, keyed by raw value.
class SectionInfo : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QStringList all READ allNames CONSTANT FINAL)

public:
    QStringList allNames() const;
    Q_INVOKABLE QString title(const QString &raw) const;
    Q_INVOKABLE QString symbol(const QString &raw) const;
    Q_INVOKABLE QString emptyTitle(const QString &raw) const;
    Q_INVOKABLE QString emptyText(const QString &raw) const;
};
