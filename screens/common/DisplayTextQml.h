/*
 * Gives QML access to the two DisplayText functions: each call passes its text straight on and
 * returns the escaped result, and the object holds no state.
 */
#pragma once

#include "DisplayText.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// QML face: DisplayText.oneLine(text), DisplayText.multiLine(text).
class DisplayTextQml : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(DisplayText)
    QML_SINGLETON

public:
    explicit DisplayTextQml(QObject *parent = nullptr)
        : QObject(parent)
    {
    }
    Q_INVOKABLE QString oneLine(const QString &text) const { return DisplayText::oneLine(text); }
    Q_INVOKABLE QString multiLine(const QString &text) const { return DisplayText::multiLine(text); }
};
