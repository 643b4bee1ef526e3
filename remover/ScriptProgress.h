#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// The five steps and the script's progress lines ("@@SCHRITT n",
// "@@WARNUNG n [text]", "@@FERTIG status [message]"). Any other line is the script's
// own business. Plain logic on decoded lines: the caller owns the thread.
class ScriptProgress
{
public:
    static constexpr int stepCount = 5;
    enum class State { waiting, running, done, failed };

    struct Finish
    {
        bool ok = false;
        QString message;
        bool operator==(const Finish &) const = default;
    };
    struct Outcome
    {
        bool changed = false;          // a step changed: redraw
        std::optional<Finish> finish;  // "@@FERTIG" arrived
    };

    // `completeText` is the message of a "@@FERTIG" without one.
    explicit ScriptProgress(QString completeText) : m_completeText(std::move(completeText)) {}

    // Handles one line (without its line feed). Does not look at whether the
    // run has ended: a late line still moves the steps.
    Outcome take(const QString &line);

    State state(int step) const { return m_states.at(step - 1); }
    // The texts of the step's "@@WARNUNG" lines, in order (those with one).
    QStringList warnings(int step) const { return m_warnings.at(step - 1); }
    void setState(int step, State state) { m_states.at(step - 1) = state; }
    // Steps that are done or failed, for the progress bar.
    int settledCount() const;

private:
    std::array<State, stepCount> m_states{};
    std::array<QStringList, stepCount> m_warnings;
    QString m_completeText;
};
