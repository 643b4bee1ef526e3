#pragma once

#include "DevProcessCardModel.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class DevProcess;
class DeveloperActions;

// The developer-tools screen: its header, the three sections of tool rows
// with their texts (the ports and helpers rows show the last scans), whether
// the card shows and whether the rows may start a tool. Every start goes to
// DeveloperActions and is followed in the card. Main thread only.
class DeveloperViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString headerText READ headerText CONSTANT FINAL)
    // The card of the run, on the same process.
    Q_PROPERTY(DevProcessCardModel *card READ card CONSTANT FINAL)
    // [{title, rows: [{id, symbol, title, detail, button}]}]
    Q_PROPERTY(QVariantList sections READ sections NOTIFY sectionsChanged FINAL)
    Q_PROPERTY(bool cardShown READ cardShown NOTIFY processChanged FINAL)
    // No run is shown and none is being prepared: a tool may start.
    Q_PROPERTY(bool rowsEnabled READ rowsEnabled NOTIFY processChanged FINAL)

public:
    // On the shared tools, or those tests put in first.
    explicit DeveloperViewModel(QObject *parent = nullptr);
    DeveloperViewModel(DeveloperActions &actions, DevProcess &process, QObject *parent = nullptr);
    // The tools that models made from QML use; nulls restore the shared ones.
    static void setToolsForNewModels(DeveloperActions *actions, DevProcess *process);

    QString headerText() const;
    DevProcessCardModel *card() const { return m_card; }
    QVariantList sections() const;
    bool cardShown() const;
    bool rowsEnabled() const;
    QString portsDetail() const;
    QString helpersDetail() const;

    // A row's button: "freshStart", "aiTools", "browser", "ports", "helpers",
    // "project" start their run; "models" shows the models in the cleanup.
    // Returns at once; the run goes on in the tools and shows in the card.
    Q_INVOKABLE void start(const QString &row);

signals:
    void sectionsChanged();
    void processChanged();

private:
    DeveloperActions &m_actions;
    DevProcess &m_process;
    DevProcessCardModel *m_card;
};
