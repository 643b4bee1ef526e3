#pragma once

#include "Clock.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QPromise>
#include <QString>

#include <memory>
#include <optional>

// The one visible developer-tool run: it measures, asks once, works and
// reports. GUI thread only. `ask` hands the tool a future that `answer`
// fulfils exactly once; arming and the time-out run on the injected clock.
class DevProcess : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString symbol READ symbol NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(Phase phase READ phase NOTIFY changed)
    Q_PROPERTY(bool isArmed READ isArmed NOTIFY changed)
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
    Q_PROPERTY(bool isHeld READ isHeld NOTIFY changed)

public:
    enum class Kind { freshStart, aiTools, browser, ports, helpers, project };
    Q_ENUM(Kind)
    enum class Phase { idle, measuring, asking, working, finished };
    Q_ENUM(Phase)
    enum class StepState { waiting, running, done, nothing, skipped };
    Q_ENUM(StepState)
    enum class Answer { confirm, alternative, cancel };
    Q_ENUM(Answer)
    enum class Outcome { ok, nothing, cancelled, failed };
    Q_ENUM(Outcome)

    struct Step
    {
        int id = 0;
        QString title;
        StepState state = StepState::waiting;
        QString detail;
        bool operator==(const Step &) const = default;
    };
    struct Question
    {
        QString text;
        QString confirm;
        std::optional<QString> alternative;
        bool operator==(const Question &) const = default;
    };

    static constexpr qint64 armingMs = 400;
    static constexpr qint64 timeoutMs = 60000;

    static DevProcess &shared();
    // "devDryRun": only a stored true counts.
    static bool isDryRun();
    // Tests make their own on a manual clock.
    explicit DevProcess(const Clock &clock, QObject *parent = nullptr);

    std::optional<Kind> kind() const { return m_kind; }
    QString symbol() const { return m_symbol; }
    QString title() const { return m_title; }
    Phase phase() const { return m_phase; }
    QList<Step> steps() const { return m_steps; }
    std::optional<Question> question() const { return m_question; }
    bool isArmed() const { return m_isArmed; }
    std::optional<double> fraction() const { return m_fraction; }
    QString status() const { return m_status; }
    std::optional<Outcome> outcome() const { return m_outcome; }
    QString summary() const { return m_summary; }

    // A tool that must ask something before its run begins (the project
    // folder) holds the idle process meanwhile, so no other run can take the
    // card. False when the process is not idle or already held.
    bool hold();
    void release();
    bool isHeld() const { return m_held; }
    // Idle and not held: a tool may start.
    bool isFree() const { return m_phase == Phase::idle && !m_held; }

    // Counts the runs the card has shown: a begin opens a new one, and the
    // close that empties the card ends it. A tool's writes count only while
    // its run is the current one (DevRun).
    quint64 generation() const { return m_generation; }

    // False (and nothing changes) while a run is open or the process is held:
    // one run at a time.
    bool begin(Kind kind, const QString &symbol, const QString &title, const QStringList &steps);
    void mark(int index, StepState state, const std::optional<QString> &detail = std::nullopt);
    void note(const QString &text);
    void setFraction(std::optional<double> fraction);
    void setPhase(Phase phase);
    // A second question while one is pending is answered cancel at once.
    QFuture<Answer> ask(const QString &text, const QString &confirm,
                        const std::optional<QString> &alternative = std::nullopt);
    Q_INVOKABLE void answer(DevProcess::Answer answer);
    void finish(Outcome outcome, const QString &summary);
    Q_INVOKABLE void close();

signals:
    void changed();

private:
    void log(const QString &text) const;

    const Clock &m_clock;
    std::optional<Kind> m_kind;
    QString m_symbol;
    QString m_title;
    Phase m_phase = Phase::idle;
    QList<Step> m_steps;
    std::optional<Question> m_question;
    bool m_isArmed = false;
    std::optional<double> m_fraction;
    QString m_status;
    std::optional<Outcome> m_outcome;
    QString m_summary;
    bool m_held = false;
    quint64 m_generation = 0;
    std::unique_ptr<QPromise<Answer>> m_waiting;
    ClockTimer m_arming;
    ClockTimer m_timeout;
};

// One tool's hold on the card. A run the user closed ends unseen: from then
// on its steps, notes, questions and results change nothing, so a late scan
// cannot write into the card of the tool that was started after it. Copies
// share the hold.
class DevRun
{
public:
    explicit DevRun(DevProcess &process) : m_process(&process) {}

    // DevProcess::begin; on success this run holds the card.
    bool begin(DevProcess::Kind kind, const QString &symbol, const QString &title, const QStringList &steps);
    // Begun, and neither closed since nor replaced by another run.
    bool isCurrent() const { return m_generation != 0 && m_process->generation() == m_generation; }

    // DevProcess's writes, each dropped once the run is no longer current;
    // a question of a closed run is answered cancel at once.
    void mark(int index, DevProcess::StepState state, const std::optional<QString> &detail = std::nullopt);
    void note(const QString &text);
    void setFraction(std::optional<double> fraction);
    void setPhase(DevProcess::Phase phase);
    QFuture<DevProcess::Answer> ask(const QString &text, const QString &confirm,
                                    const std::optional<QString> &alternative = std::nullopt);
    void finish(DevProcess::Outcome outcome, const QString &summary);
    // The run's steps; none once it is no longer current.
    QList<DevProcess::Step> steps() const { return isCurrent() ? m_process->steps() : QList<DevProcess::Step>(); }

private:
    DevProcess *m_process;
    quint64 m_generation = 0;
};
