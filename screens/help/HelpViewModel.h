#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// What the help window shows: the topic list, the chosen topic with its
// sections, and the handbook button's action. One per help window; the
// selection lives as long as the window and is never stored. Main thread only.
class HelpViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // [{id, symbol, title}] in book order.
    Q_PROPERTY(QVariantList topics READ topics CONSTANT FINAL)
    Q_PROPERTY(QString selection READ selection WRITE select NOTIFY selectionChanged FINAL)
    // The chosen topic's title; empty when no topic has that id.
    Q_PROPERTY(QString title READ title NOTIFY selectionChanged FINAL)
    // [{title (empty: none), paragraphs: [{kind: "text"|"mail"|"handbook", text}]}]
    Q_PROPERTY(QVariantList sections READ sections NOTIFY selectionChanged FINAL)

public:
    explicit HelpViewModel(QObject *parent = nullptr);

    QVariantList topics() const;
    QString selection() const { return m_selection; }
    void select(const QString &id);
    QString title() const;
    QVariantList sections() const;

    // Opens the handbook page of the interface language in its default
    // viewer; false (and nothing happens) when the bundle has no page. When
    // nothing can open it, the floating notice says so and where it lies.
    Q_INVOKABLE bool openHandbook() const;

signals:
    void selectionChanged();

private:
    QString m_selection;
};
