#include "HelperMessage.h"

#include <QCoreApplication>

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
    };
    for (const char *k : known) {
        if (text == QString::fromUtf8(k))
            return QCoreApplication::translate("HelperMessage", k);
    }

    // "<path>: <reason>" from the helper's file walks.
    static const char *const aboutAPath[] = {
        QT_TRANSLATE_NOOP("HelperMessage", "%1: für den Benutzer nicht lesbar"),
        QT_TRANSLATE_NOOP("HelperMessage", "%1: zu tief verschachtelte Ordner"),
        QT_TRANSLATE_NOOP("HelperMessage", "%1: wurde während der Arbeit verändert"),
    };
    for (const char *pattern : aboutAPath) {
        const QString tail = QString::fromUtf8(pattern).mid(2);
        if (text.endsWith(tail) && text.size() > tail.size())
            return QCoreApplication::translate("HelperMessage", pattern).arg(text.left(text.size() - tail.size()));
    }

    const QString prefix = QStringLiteral("Führt an einen geschützten Ort (");
    if (text.startsWith(prefix) && text.endsWith(QLatin1Char(')')) && text.size() > prefix.size()) {
        const QString inner = text.mid(prefix.size(), text.size() - prefix.size() - 1);
        return QCoreApplication::translate("HelperMessage", "Führt an einen geschützten Ort (%1)").arg(localized(inner));
    }
    return text;
}

} // namespace HelperMessage
