/*
 * Builds the helper's error sentences from two tables, one of patterns by action and one of
 * reasons by errno, and takes such sentences apart again. text() puts path and reason into the
 * pattern; parse() works backwards, cutting the reason off the end first and then matching what is
 * left against the patterns. Since both directions read the same tables, a changed wording stays
 * parseable only when both sides are built with it.
 */
#include "HelperFailure.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <cerrno>

namespace HelperFailure {

namespace {

// Sent as they stand; the app translates them in the context "HelperMessage".
struct Pattern
{
    Action action;
    const char *text;
};
const Pattern patterns[] = {
    {Action::open, QT_TRANSLATE_NOOP("HelperMessage", "„%1“ ließ sich nicht öffnen: %2")},
    {Action::create, QT_TRANSLATE_NOOP("HelperMessage", "„%1“ ließ sich nicht anlegen: %2")},
    {Action::copy, QT_TRANSLATE_NOOP("HelperMessage", "„%1“ ließ sich nicht kopieren: %2")},
    {Action::move, QT_TRANSLATE_NOOP("HelperMessage", "„%1“ ließ sich nicht bewegen: %2")},
    {Action::remove, QT_TRANSLATE_NOOP("HelperMessage", "„%1“ ließ sich nicht löschen: %2")},
    {Action::unlock, QT_TRANSLATE_NOOP("HelperMessage", "„%1“ ließ sich nicht entsperren: %2")},
    {Action::setOwner, QT_TRANSLATE_NOOP("HelperMessage", "Der Besitzer von „%1“ ließ sich nicht ändern: %2")},
};

struct Reason
{
    int code;
    const char *text;
};
// ENOSPC and EDQUOT share one text, so parse() recovers the reason but not which of the two codes
// caused it.
const Reason reasons[] = {
    {EACCES, QT_TRANSLATE_NOOP("HelperMessage", "keine Berechtigung")},
    {EPERM, QT_TRANSLATE_NOOP("HelperMessage", "nicht erlaubt")},
    {EBUSY, QT_TRANSLATE_NOOP("HelperMessage", "wird gerade benutzt")},
    {EROFS, QT_TRANSLATE_NOOP("HelperMessage", "das Laufwerk ist schreibgeschützt")},
    {ENOSPC, QT_TRANSLATE_NOOP("HelperMessage", "das Laufwerk ist voll")},
    {EDQUOT, QT_TRANSLATE_NOOP("HelperMessage", "das Laufwerk ist voll")},
    {ENOENT, QT_TRANSLATE_NOOP("HelperMessage", "nicht vorhanden")},
    {EEXIST, QT_TRANSLATE_NOOP("HelperMessage", "existiert bereits")},
    {ENOTEMPTY, QT_TRANSLATE_NOOP("HelperMessage", "der Ordner ist nicht leer")},
    {ENOTDIR, QT_TRANSLATE_NOOP("HelperMessage", "kein Ordner")},
    {EISDIR, QT_TRANSLATE_NOOP("HelperMessage", "ist ein Ordner")},
    {ELOOP, QT_TRANSLATE_NOOP("HelperMessage", "eine Verknüpfung auf dem Weg")},
    {ENAMETOOLONG, QT_TRANSLATE_NOOP("HelperMessage", "der Name ist zu lang")},
    {EXDEV, QT_TRANSLATE_NOOP("HelperMessage", "liegt auf einem anderen Volume")},
    {EIO, QT_TRANSLATE_NOOP("HelperMessage", "Lesefehler des Laufwerks")},
    {EINVAL, QT_TRANSLATE_NOOP("HelperMessage", "ungültiger Vorgang")},
};
const char *const numbered = QT_TRANSLATE_NOOP("HelperMessage", "Systemfehler %1");

} // namespace

QString text(Action action, const QString &path, int code)
{
    // An action missing from the table falls back to the first pattern, so a sentence always
    // results.
    const char *pattern = patterns[0].text;
    for (const Pattern &p : patterns) {
        if (p.action == action)
            pattern = p.text;
    }
    // Stands unless the table knows the code: ENOENT becomes "nicht vorhanden", while an unlisted
    // 110 stays "Systemfehler 110".
    QString reason = QString::fromUtf8(numbered).arg(code);
    for (const Reason &r : reasons) {
        if (r.code == code) {
            reason = QString::fromUtf8(r.text);
            break;
        }
    }
    // Both values go in with one arg() call, so a "%2" inside the path is not taken for a
    // placeholder.
    return QString::fromUtf8(pattern).arg(path, reason);
}

// The pattern and reason pointers in the result refer to the static tables, so they need no
// freeing and can serve as translation keys.
std::optional<Parts> parse(const QString &text)
{
    Parts parts;
    QString head;
    for (const Reason &r : reasons) {
        // Compared at the end of the text and with its ": ", so colons within the path do not
        // disturb the split.
        const QString tail = QStringLiteral(": ") + QString::fromUtf8(r.text);
        if (text.endsWith(tail)) {
            parts.reason = r.text;
            head = text.left(text.size() - tail.size());
            break;
        }
    }
    if (!parts.reason) {
        // The minus sign is optional because text() prints the code as a signed int.
        static const QRegularExpression number(QStringLiteral(": Systemfehler (-?\\d+)$"));
        const QRegularExpressionMatch m = number.match(text);
        if (!m.hasMatch())
            return std::nullopt;
        parts.reason = numbered;
        parts.number = m.captured(1);
        head = text.left(m.capturedStart());
    }
    for (const Pattern &p : patterns) {
        const QString pattern = QString::fromUtf8(p.text);
        const qsizetype at = pattern.indexOf(QStringLiteral("%1"));
        // For "„%1“ ließ sich nicht löschen: %2", `at` is 1, `before` is the opening quote and
        // `after` the 25 characters from the closing quote to "löschen". A head of 28 characters
        // then leaves a path of 2, such as "/a".
        const QString before = pattern.left(at);
        const QString after = pattern.mid(at + 2, pattern.indexOf(QStringLiteral(": %2")) - at - 2);
        // Strictly greater, so a sentence with an empty path is not accepted, and the two fixed
        // pieces cannot overlap in a short head.
        if (head.size() > before.size() + after.size() && head.startsWith(before) && head.endsWith(after)) {
            parts.pattern = p.text;
            parts.path = head.mid(before.size(), head.size() - before.size() - after.size());
            return parts;
        }
    }
    return std::nullopt;
}

} // namespace HelperFailure
