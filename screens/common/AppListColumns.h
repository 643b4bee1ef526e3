#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The widths of the application list's size and status columns, measured
// once per process in the shipped typeface: the header, the rows and the
// list width the uninstall screen asks for use the same two numbers.
namespace AppListColumns {
// "999,9 MB" in caption, plus 8.
qreal size();
// The widest source or removal badge label in bold caption2, plus the
// badge's 22 of padding and 4.
qreal status();
} // namespace AppListColumns

// QML face: AppListColumns.size, AppListColumns.status.
class AppListColumnsQml : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(AppListColumns)
    QML_SINGLETON
    Q_PROPERTY(qreal size READ size CONSTANT FINAL)
    Q_PROPERTY(qreal status READ status CONSTANT FINAL)

public:
    explicit AppListColumnsQml(QObject *parent = nullptr)
        : QObject(parent)
    {
    }
    qreal size() const { return AppListColumns::size(); }
    qreal status() const { return AppListColumns::status(); }
};
