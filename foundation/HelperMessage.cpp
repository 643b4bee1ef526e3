/*
 * Recognises the helper's fixed German texts and rebuilds them in the interface language, with
 * paths passed through Paths::macPath. It goes from the exact to the composed: whole texts first,
 * then patterns around one path, the text with two paths, the failures HelperFailure can parse,
 * and last a reason wrapped in parentheses. The first match returns. The German source text is
 * also the translation key, so a change to the helper's wording has to be made here too, or the
 * text falls through untranslated.
 */
#include "HelperMessage.h"

#include "HelperFailure.h"
#include "Paths.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace HelperMessage {

QString localized(const QString &text)
{
    // The texts are listed for the translation tools; lookup is by the text.
    static const char *const known[] = {
        QT_TRANSLATE_NOOP("HelperMessage", "Auftrag nicht lesbar"),
        QT_TRANSLATE_NOOP("HelperMessage", "Nicht ausgeführt (vorheriger Schritt fehlgeschlagen)"),
        QT_TRANSLATE_NOOP("HelperMessage", "Besitzer/Rechte nur für Papierkorb-Ordner"),
        QT_TRANSLATE_NOOP("HelperMessage", "Besitzer nur der Benutzer selbst"),
        QT_TRANSLATE_NOOP("HelperMessage", "Rechte nicht erlaubt"),
        QT_TRANSLATE_NOOP("HelperMessage", "Dort liegt eine Datei"),
        QT_TRANSLATE_NOOP("HelperMessage", "Ziel existiert bereits"),
        QT_TRANSLATE_NOOP("HelperMessage", "Quelle fehlt"),
        QT_TRANSLATE_NOOP("HelperMessage", "Ordner ist nicht leer"),
        QT_TRANSLATE_NOOP("HelperMessage", "Ungültiger Pfad"),
        QT_TRANSLATE_NOOP("HelperMessage", "Systembereich"),
        QT_TRANSLATE_NOOP("HelperMessage", "Sammelordner"),
        QT_TRANSLATE_NOOP("HelperMessage", "Persönliche Daten"),
        QT_TRANSLATE_NOOP("HelperMessage", "Auf anderen Laufwerken nur Programme"),
        QT_TRANSLATE_NOOP("HelperMessage", "Außerhalb der erlaubten Bereiche"),
        QT_TRANSLATE_NOOP("HelperMessage", "Quelle gehört nicht dem Benutzer"),
        QT_TRANSLATE_NOOP("HelperMessage", "Quelle ist eine Verknüpfung"),
        QT_TRANSLATE_NOOP("HelperMessage", "Besitzer nur Benutzer oder System"),
        QT_TRANSLATE_NOOP("HelperMessage", "Gruppe nicht erlaubt"),
        QT_TRANSLATE_NOOP("HelperMessage", "Kein Hintergrunddienst einer App"),
        QT_TRANSLATE_NOOP("HelperMessage", "Unbekannter Bereich"),
        QT_TRANSLATE_NOOP("HelperMessage", "Ungültige Paketkennung"),
        QT_TRANSLATE_NOOP("HelperMessage", "Kein einzelner lokaler Schnappschuss"),
        QT_TRANSLATE_NOOP("HelperMessage", "Ordner für Hintergrunddienste"),
        QT_TRANSLATE_NOOP("HelperMessage", "Quelle gehört nicht dem System"),
        QT_TRANSLATE_NOOP("HelperMessage", "Papierkorb aller Benutzer"),
        QT_TRANSLATE_NOOP("HelperMessage", "Objekt gehört nicht dem Benutzer"),
        QT_TRANSLATE_NOOP("HelperMessage", "Pfad enthält eine Verknüpfung"),
        QT_TRANSLATE_NOOP("HelperMessage", "Hintergrunddienst gehört nicht dem System"),
        QT_TRANSLATE_NOOP("HelperMessage", "Pfad zu lang"),
        QT_TRANSLATE_NOOP("HelperMessage", "Zu wenig freier Speicher auf dem Ziellaufwerk"),
        QT_TRANSLATE_NOOP("HelperMessage", "Quelle wurde ausgetauscht"),
        QT_TRANSLATE_NOOP("HelperMessage", "Nicht ausgeführt: die Passwortabfrage nennt keinen gewöhnlichen Benutzer"),
        QT_TRANSLATE_NOOP("HelperMessage", "Nicht ausgeführt: der Benutzerordner gehört nicht zu diesem Benutzer"),
    };
    // Only a text that is equal to the last character matches. The untouched UTF-8 literal goes to
    // translate(), because it is the key there.
    for (const char *k : known) {
        if (text == QString::fromUtf8(k))
            return QCoreApplication::translate("HelperMessage", k);
    }

    // "<path>: <reason>" and "„<path>“ …" from the helper's file walks.
    // The helper names the item by its place on this machine; the user
    // knows it by the Mac's name.
    static const char *const aboutAPath[] = {
        QT_TRANSLATE_NOOP("HelperMessage", "%1: für den Benutzer nicht lesbar"),
        QT_TRANSLATE_NOOP("HelperMessage", "%1: zu tief verschachtelte Ordner"),
        QT_TRANSLATE_NOOP("HelperMessage", "%1: wurde während der Arbeit verändert"),
        QT_TRANSLATE_NOOP("HelperMessage", "„%1“ liegt auf einem anderen Volume und bleibt unberührt."),
        QT_TRANSLATE_NOOP("HelperMessage", "„%1“ ist ein eingehängter Ordner und bleibt unberührt."),
        QT_TRANSLATE_NOOP("HelperMessage", "„%1“ ist eine eingehängte Datei und bleibt unberührt."),
        QT_TRANSLATE_NOOP("HelperMessage",
                          "„%1“ bleibt unberührt: Ob dort etwas eingehängt ist, lässt sich hier nicht feststellen."),
        QT_TRANSLATE_NOOP("HelperMessage", "Nicht ausgeführt: die Umgebung des Hilfsprogramms enthält %1"),
    };
    // Each pattern is cut at its "%1" into a head and a tail, and what lies between them in the
    // text is the path. For "/a/b: zu tief verschachtelte Ordner" the head is empty, the tail is
    // ": zu tief verschachtelte Ordner" and the path is "/a/b".
    for (const char *pattern : aboutAPath) {
        const QString source = QString::fromUtf8(pattern);
        const qsizetype at = source.indexOf(QStringLiteral("%1"));
        const QString head = source.left(at);
        const QString tail = source.mid(at + 2);
        // The strict size comparison demands at least one character for the placeholder and keeps
        // head and tail from overlapping in a short text. An empty head or tail matches
        // everything, so a pattern that begins or ends with "%1" is held by its other side alone.
        if (text.startsWith(head) && text.endsWith(tail) && text.size() > head.size() + tail.size()) {
            const QString path = text.mid(head.size(), text.size() - head.size() - tail.size());
            return QCoreApplication::translate("HelperMessage", pattern).arg(Paths::macPath(path));
        }
    }
    // A target and the mount in it: the password way's program names both by
    // their Mac names already, the installed helper by their places here.
    static const char *const mountInside =
        QT_TRANSLATE_NOOP("HelperMessage", "„%1“ enthält einen eingehängten Ordner („%2“) und bleibt unberührt.");
    // Compiled once and kept for later calls. The dot has to match line breaks as well, since a
    // file name may contain one. The first group is greedy: should the middle phrase occur more
    // than once, the split is at the last place where the whole text still fits.
    static const QRegularExpression mountInsideText(QStringLiteral("^„(.+)“ enthält einen eingehängten Ordner \\(„(.+)“\\) und bleibt unberührt\\.$"),
                                                    QRegularExpression::DotMatchesEverythingOption);
    // Both paths go into one arg() call, which replaces the placeholders in a single pass. With
    // two chained calls, a "%2" inside the first path would be taken for the second placeholder.
    if (const QRegularExpressionMatch m = mountInsideText.match(text); m.hasMatch())
        return QCoreApplication::translate("HelperMessage", mountInside).arg(Paths::macPath(m.captured(1)), Paths::macPath(m.captured(2)));
    // The reason is translated and completed before it is set into the sentence around it. Its
    // number is filled in only when there is one, because arg() on a text without a placeholder
    // logs a warning. Path and finished reason then go in together, so a percent sign in the path
    // is not read as a placeholder.
    if (const std::optional<HelperFailure::Parts> failure = HelperFailure::parse(text)) {
        QString reason = QCoreApplication::translate("HelperMessage", failure->reason);
        if (!failure->number.isEmpty())
            reason = reason.arg(failure->number);
        return QCoreApplication::translate("HelperMessage", failure->pattern).arg(Paths::macPath(failure->path), reason);
    }

    // The reason in the parentheses is a helper text of its own and goes through localized()
    // again: "Führt an einen geschützten Ort (Systembereich)" yields the inner text
    // "Systembereich", which the list at the top knows. Each round works on a shorter text, so the
    // recursion ends.
    const QString prefix = QStringLiteral("Führt an einen geschützten Ort (");
    if (text.startsWith(prefix) && text.endsWith(QLatin1Char(')')) && text.size() > prefix.size()) {
        // The extra 1 takes off the closing parenthesis.
        const QString inner = text.mid(prefix.size(), text.size() - prefix.size() - 1);
        return QCoreApplication::translate("HelperMessage", "Führt an einen geschützten Ort (%1)").arg(localized(inner));
    }
    // Nothing matched, so the caller gets the text exactly as it came in.
    return text;
}

} // namespace HelperMessage
