/*
 * Hands out the wording in one language, fixed at construction. The texts written here give pick()
 * a German and an English literal side by side, and the object holds nothing but the language
 * flag, so a copy speaks the same language.
 */
#pragma once

#include <QString>

// The remover's texts. The language is chosen once from "--lang"; the
// remover carries both languages itself, so it needs no translation files
// from the bundle it is deleting.
class RemoverText
{
public:
    explicit RemoverText(bool english) : m_english(english) {}

    bool isEnglish() const { return m_english; }
    // German comes first. Both parameters have the same type, so swapped arguments still compile.
    // The bytes are read as UTF-8, which the umlauts and dashes need.
    QString pick(const char *german, const char *english) const
    {
        return QString::fromUtf8(m_english ? english : german);
    }

    QString stepTitle(int step) const;
    QString windowTitle() const { return pick("Quorvel entfernen", "Remove Quorvel"); }
    QString headlineRunning() const { return pick("Quorvel wird entfernt …", "Removing Quorvel…"); }
    QString detailRunning() const
    {
        return pick("Bitte warten – Quorvel beendet sich und wird gelöscht.",
                    "Please wait. Quorvel is quitting and being deleted.");
    }
    QString headlineOk() const { return pick("Quorvel wurde entfernt", "Quorvel was removed"); }
    QString headlinePartial() const { return pick("Nicht ganz vollständig", "Not quite complete"); }
    // Also serves as the message when the script exits with status 0 without having announced an
    // outcome.
    QString complete() const
    {
        return pick("Quorvel wurde vollständig von diesem Mac entfernt.", "Quorvel was completely removed from this Mac.");
    }
    QString cancelled() const
    {
        return pick("Das Entfernen wurde abgebrochen. Bitte erneut versuchen.",
                    "The removal was cancelled. Please try again.");
    }
    QString incomplete() const
    {
        return pick("Aufruf unvollständig – nichts verändert.", "Incomplete invocation. Nothing was changed.");
    }
    // Ends in a colon and a blank because callers append the reason.
    QString notStarted() const
    {
        return pick("Das Entfernen ließ sich nicht starten: ", "The removal could not be started: ");
    }
    // Takes the value of a ScriptProgress::State as a plain int, which keeps that type out of this
    // header.
    QString stateDescription(int state) const;

private:
    bool m_english = false;
};
