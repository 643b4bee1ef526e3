#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Names and paths from disk or tools, made safe to show on one line: control
// characters, line breaks and the marks that turn text direction appear as
// escapes ("\n", "\t", "\x1B", "\u202E") instead of acting. Only for display;
// actions and the pasteboard keep the exact text.
namespace DisplayText {
QString oneLine(const QString &text);
// The same, but line breaks ("\n") stay: a message of several lines.
QString multiLine(const QString &text);
} // namespace DisplayText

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
