#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Follows the removal script's progress lines ("@@SCHRITT <n>",
// "@@WARNUNG <n> <text>", "@@FERTIG <word> [<text>]") and words the result.
// Other lines are the script's own business and are passed over.
class ScriptProgress
{
public:
    static constexpr int stepCount = 5;

    explicit ScriptProgress(bool english) : m_english(english) {}

    // The title of step 1…stepCount in the remover's language.
    QString stepTitle(int step) const;

    // Takes one output line; returns the status line to show, or an empty
    // text when the line changes nothing shown.
    QString take(const QString &line);

    // The step now running (the first step runs from the start).
    int currentStep() const { return m_step; }
    const QStringList &warnings() const { return m_warnings; }
    bool finished() const { return m_finishWord.has_value(); }

    // "ERGEBNIS ok <text>" when the script ended normally with status 0 and
    // "@@FERTIG ok", else "ERGEBNIS teilweise <text>".
    QString resultLine(bool endedNormally, int exitStatus) const;

    // A status line for the step (shown while it runs).
    QString statusLine(int step) const;

private:
    QString text(const char *de, const char *en) const;

    bool m_english = false;
    int m_step = 1;
    QStringList m_warnings;
    std::optional<QString> m_finishWord;
    QString m_finishText;
};
