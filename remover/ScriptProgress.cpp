/*
 * Turns decoded lines of script output into step states, and gives RemoverText its step titles and
 * state words. ScriptProgress::take splits a line into fields, checks the step number, updates the
 * shared state and warning arrays, and reports in its Outcome whether to redraw and whether the
 * finish line came. Lines it does not recognise change nothing.
 */
#include "ScriptProgress.h"

#include "RemoverText.h"

#include <algorithm>

namespace {

// Up to three fields split at blanks (U+0020 only), empty fields left out;
// the third is the rest after the blank that ends the second, unchanged.
struct ProgressFields
{
    QStringView first, second, rest;
    bool hasSecond = false, hasRest = false;
};

ProgressFields splitProgressLine(QStringView line)
{
    ProgressFields f;
    const QChar blank(u' ');
    qsizetype at = 0;
    auto skipBlanks = [&] {
        while (at < line.size() && line.at(at) == blank)
            ++at;
    };
    auto word = [&] {
        const qsizetype start = at;
        while (at < line.size() && line.at(at) != blank)
            ++at;
        return line.sliced(start, at - start);
    };
    skipBlanks();
    f.first = word();
    skipBlanks();
    if (at >= line.size())
        return f;
    f.second = word();
    f.hasSecond = true;
    // Only the one separating blank is dropped: "@@WARNUNG 4  x" gives the rest " x", and a lone
    // trailing blank gives no rest at all.
    if (at + 1 < line.size()) { // the blank after the second field, then the rest
        f.rest = line.sliced(at + 1);
        f.hasRest = true;
    }
    return f;
}

// A decimal integer with an optional sign, digits only, within 64 bits.
std::optional<qint64> stepNumber(QStringView field)
{
    const QStringView digits = field.startsWith(u'+') || field.startsWith(u'-') ? field.sliced(1) : field;
    // Checked by hand because toLongLong alone would also accept surrounding whitespace. A bare
    // sign leaves no digits and is refused.
    if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    bool ok = false;
    const qint64 n = field.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return n;
}

} // namespace

QString RemoverText::stepTitle(int step) const
{
    switch (step) {
    case 1: return pick("Quorvel beenden", "Quit Quorvel");
    case 2: return pick("Hilfsdienst und Anmeldeobjekt abmelden", "Deregister the helper service and login item");
    case 3: return pick("Berechtigungen zurücksetzen", "Reset permissions");
    case 4: return pick("Einstellungen, Sicherungen und Daten löschen", "Delete settings, backups and data");
    case 5: return pick("Programm löschen", "Delete the application");
    default: return {};
    }
}

QString RemoverText::stateDescription(int state) const
{
    switch (ScriptProgress::State(state)) {
    case ScriptProgress::State::waiting: return pick("wartet", "waiting");
    case ScriptProgress::State::done: return pick("erledigt", "done");
    case ScriptProgress::State::failed: return pick("nicht vollständig", "incomplete");
    case ScriptProgress::State::running: return {};
    }
    return {};
}

int ScriptProgress::settledCount() const
{
    int n = 0;
    for (State s : m_states)
        n += s == State::done || s == State::failed;
    return n;
}

ScriptProgress::Outcome ScriptProgress::take(const QString &line)
{
    const ProgressFields f = splitProgressLine(line);
    Outcome outcome;
    if (f.first.isEmpty())
        return outcome;

    const bool isStep = f.first == u"@@SCHRITT";
    if (isStep || f.first == u"@@WARNUNG") {
        const auto n = f.hasSecond ? stepNumber(f.second) : std::nullopt;
        // Keeps step - 1 inside the five-element arrays; "0", "-1", "6" or a missing number leave
        // everything as it was.
        if (!n || *n < 1 || *n > stepCount)
            return outcome;
        const int step = int(*n);
        if (isStep) {
            // A step that starts implies the earlier ones are over: "@@SCHRITT 4" with step 2
            // failed makes 1 and 3 done, keeps 2 failed and leaves 5 alone.
            for (int i = 1; i < step; ++i) {
                if (state(i) != State::failed)
                    setState(i, State::done);
            }
            setState(step, State::running);
        } else {
            // A warning marks its step failed even without text, and leaves the earlier steps
            // untouched.
            setState(step, State::failed);
            // What did not complete, in the script's words.
            if (f.hasRest && !f.rest.trimmed().isEmpty())
                m_warnings.at(step - 1).append(f.rest.toString());
        }
        outcome.changed = true;
        return outcome;
    }
    if (f.first == u"@@FERTIG") {
        // Whatever the status says, steps that never started become done here too; failed ones
        // stay failed.
        for (State &s : m_states) {
            if (s != State::failed)
                s = State::done;
        }
        outcome.changed = true;
        // Success needs exactly "ok"; a bare "@@FERTIG" is not ok and carries m_completeText.
        outcome.finish = Finish{f.hasSecond && f.second == u"ok", f.hasRest ? f.rest.toString() : m_completeText};
    }
    return outcome;
}
