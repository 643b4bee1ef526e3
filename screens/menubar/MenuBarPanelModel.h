#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class DevProcess;
class DeveloperActions;

// What the tray panel shows of the developer tools: the chosen tiles, and the
// one process card with its steps, question and summary, answered from the
// panel. Texts come formatted from the process. GUI thread only.
class MenuBarPanelModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY tilesChanged FINAL)
    // "idle", "measuring", "asking", "working", "finished".
    Q_PROPERTY(QString phase READ phase NOTIFY processChanged FINAL)
    Q_PROPERTY(bool hasCard READ hasCard NOTIFY processChanged FINAL)
    Q_PROPERTY(bool canStart READ canStart NOTIFY processChanged FINAL)
    Q_PROPERTY(QString symbol READ symbol NOTIFY processChanged FINAL)
    Q_PROPERTY(QString title READ title NOTIFY processChanged FINAL)
    Q_PROPERTY(QString status READ status NOTIFY processChanged FINAL)
    Q_PROPERTY(QVariantList steps READ steps NOTIFY processChanged FINAL)
    Q_PROPERTY(QString question READ question NOTIFY processChanged FINAL)
    Q_PROPERTY(QString confirmLabel READ confirmLabel NOTIFY processChanged FINAL)
    Q_PROPERTY(QString alternativeLabel READ alternativeLabel NOTIFY processChanged FINAL)
    Q_PROPERTY(bool isArmed READ isArmed NOTIFY processChanged FINAL)
    Q_PROPERTY(QString summary READ summary NOTIFY processChanged FINAL)

public:
    explicit MenuBarPanelModel(QObject *parent = nullptr);
    MenuBarPanelModel(DevProcess &process, DeveloperActions &actions, QObject *parent = nullptr);

    QVariantList tiles() const;
    QString phase() const;
    bool hasCard() const;
    bool canStart() const;
    QString symbol() const;
    QString title() const;
    QString status() const;
    QVariantList steps() const;
    QString question() const;
    QString confirmLabel() const;
    QString alternativeLabel() const;
    bool isArmed() const;
    QString summary() const;

    // A tile: starts what it stands for; the tools decide whether a run may start.
    Q_INVOKABLE void run(const QString &tileID);
    // The answers to the card's question; confirm counts only once armed.
    Q_INVOKABLE void confirm();
    Q_INVOKABLE void alternative();
    Q_INVOKABLE void cancel();
    // Closes a finished card (the process is free again) or cancels a question.
    Q_INVOKABLE void close();

signals:
    void tilesChanged();
    void processChanged();

private:
    DevProcess &m_process;
    DeveloperActions &m_actions;
};
