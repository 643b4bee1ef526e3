#pragma once

#include "DevProcess.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// What the process card draws of one DevProcess: which parts show in which
// phase, the status line, the step signs, the question's buttons with their
// opacities and the keyboard mark, the result sign and the border. Title,
// status and steps show on one line, their control characters escaped; the
// question and the summary keep the tool's own line breaks, the tools having
// escaped the names they put in. Sends back only answers and the close. Main
// thread only.
class DevProcessCardModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // "idle", "measuring", "asking", "working", "finished".
    Q_PROPERTY(QString phase READ phaseName NOTIFY changed FINAL)
    Q_PROPERTY(bool shown READ shown NOTIFY changed FINAL)
    Q_PROPERTY(QString symbol READ symbol NOTIFY changed FINAL)
    Q_PROPERTY(QString title READ title NOTIFY changed FINAL)
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY changed FINAL)
    Q_PROPERTY(QString accessibleName READ accessibleName NOTIFY changed FINAL)
    Q_PROPERTY(bool showsClose READ showsClose NOTIFY changed FINAL)
    Q_PROPERTY(QString closeLabel READ closeLabel CONSTANT FINAL)

    Q_PROPERTY(bool showsBar READ showsBar NOTIFY changed FINAL)
    Q_PROPERTY(bool hasFraction READ hasFraction NOTIFY changed FINAL)
    Q_PROPERTY(double fraction READ fraction NOTIFY changed FINAL)

    // [{id, title, detail, sign, signColour, signOpacity, titleColour}]; sign
    // is a symbol name or "spinner"; colours are Theme names.
    Q_PROPERTY(bool showsSteps READ showsSteps NOTIFY changed FINAL)
    Q_PROPERTY(QVariantList steps READ steps NOTIFY changed FINAL)

    Q_PROPERTY(bool showsQuestion READ showsQuestion NOTIFY changed FINAL)
    Q_PROPERTY(QString questionText READ questionText NOTIFY changed FINAL)
    Q_PROPERTY(QString confirmTitle READ confirmTitle NOTIFY changed FINAL)
    Q_PROPERTY(QString cancelTitle READ cancelTitle CONSTANT FINAL)
    Q_PROPERTY(bool hasAlternative READ hasAlternative NOTIFY changed FINAL)
    Q_PROPERTY(QString alternativeTitle READ alternativeTitle NOTIFY changed FINAL)
    Q_PROPERTY(double confirmOpacity READ confirmOpacity NOTIFY changed FINAL)
    Q_PROPERTY(double alternativeOpacity READ alternativeOpacity NOTIFY changed FINAL)

    Q_PROPERTY(bool showsResult READ showsResult NOTIFY changed FINAL)
    Q_PROPERTY(QString summary READ summary NOTIFY changed FINAL)
    Q_PROPERTY(QString resultSymbol READ resultSymbol NOTIFY changed FINAL)
    Q_PROPERTY(QString resultColour READ resultColour NOTIFY changed FINAL)
    Q_PROPERTY(QString doneTitle READ doneTitle CONSTANT FINAL)

    Q_PROPERTY(double borderWidth READ borderWidth NOTIFY changed FINAL)
    Q_PROPERTY(QString borderColour READ borderColour NOTIFY changed FINAL)

    // The host's keyboard selection: 0 confirm, 1 cancel, 2 alternative, any
    // value in the finished phase the done button; −1 none.
    Q_PROPERTY(int keyChoice READ keyChoice WRITE setKeyChoice NOTIFY changed FINAL)
    // "confirm", "cancel", "alternative", "done" or "".
    Q_PROPERTY(QString markedButton READ markedButton NOTIFY changed FINAL)

public:
    using Phase = DevProcess::Phase;

    // On DevProcess::shared(), or the process tests put in first.
    explicit DevProcessCardModel(QObject *parent = nullptr);
    explicit DevProcessCardModel(DevProcess &process, QObject *parent = nullptr);
    // The process that models made from QML use; null restores the shared one.
    static void setProcessForNewModels(DevProcess *process);
    static DevProcess &processForNewModels();

    DevProcess &process() const { return m_process; }
    QString phaseName() const;
    bool shown() const { return m_process.phase() != Phase::idle; }
    QString symbol() const { return m_process.symbol(); }
    QString title() const;
    QString statusLine() const;
    QString accessibleName() const;
    bool showsClose() const { return m_process.phase() != Phase::working; }
    QString closeLabel() const;

    bool showsBar() const;
    bool hasFraction() const { return m_process.fraction().has_value(); }
    double fraction() const { return m_process.fraction().value_or(0); }

    bool showsSteps() const { return !m_process.steps().isEmpty(); }
    QVariantList steps() const;

    bool showsQuestion() const { return m_process.question().has_value(); }
    QString questionText() const;
    QString confirmTitle() const;
    QString cancelTitle() const;
    bool hasAlternative() const;
    QString alternativeTitle() const;
    double confirmOpacity() const { return m_process.isArmed() ? 1.0 : 0.6; }
    double alternativeOpacity() const { return confirmOpacity(); }

    bool showsResult() const { return m_process.phase() == Phase::finished; }
    QString summary() const;
    QString resultSymbol() const;
    QString resultColour() const;
    QString doneTitle() const;

    double borderWidth() const { return showsQuestion() ? 1.5 : 1.0; }
    QString borderColour() const;

    int keyChoice() const { return m_keyChoice; }
    void setKeyChoice(int choice);
    QString markedButton() const;

    // The buttons: the answers go to DevProcess::answer, which drops confirm
    // and the alternative until the question is armed.
    Q_INVOKABLE void confirm();
    Q_INVOKABLE void chooseAlternative();
    Q_INVOKABLE void cancel();
    // "Fertig" and the cross: a pending question is cancelled, else the card closes.
    Q_INVOKABLE void close();

signals:
    void changed();

private:
    DevProcess &m_process;
    int m_keyChoice = -1;
};
