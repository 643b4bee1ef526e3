/*
 * Builds the browser part of a sentence: the names of the running browsers are taken in list order
 * and joined by commas and a final " und ".
 */
#include "BrowserControl.h"

#include "DisplayText.h"

#include <QCoreApplication>

QString BrowserControl::liste(const QStringList &given)
{
    // For sentences of several lines: a name stays on its line.
    QStringList names;
    for (const QString &name : given)
        names << DisplayText::oneLine(name);
    // No name at all gives an empty string.
    if (names.size() < 2)
        return names.value(0);
    return names.mid(0, names.size() - 1).join(QStringLiteral(", "))
        + QCoreApplication::translate("BrowserControl", " und ") + names.last();
}

QStringList BrowserControl::names(const QList<Running> &browsers)
{
    QStringList out;
    for (const Running &b : browsers)
        out << b.name;
    return out;
}
