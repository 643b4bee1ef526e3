/*
 * Turns text into a form that can be shown without its control or direction characters taking
 * effect, and fills numbered placeholders. oneLine() and multiLine() both run through escaped()
 * and differ only in whether a line feed stays. sentence() inserts its values as they are, so a
 * value that needs escaping must be escaped before it is passed in.
 */
#include "DisplayText.h"

namespace DisplayText {

namespace {

bool turnsDirection(char32_t c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool needsEscape(char32_t c, bool keepsLines)
{
    if (keepsLines && c == U'\n')
        return false;
    return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x2028 || c == 0x2029 || turnsDirection(c);
}

QString escaped(const QString &text, bool keepsLines)
{
    bool plain = true;
    for (const char32_t c : QStringView(text).toUcs4())
        if (needsEscape(c, keepsLines)) {
            plain = false;
            break;
        }
    // The common case returns the given string itself, without building a copy character by
    // character.
    if (plain)
        return text;
    QString out;
    out.reserve(text.size() + 8);
    // Goes by code points, so a surrogate pair is judged and copied as one character. A backslash
    // already in the text is not doubled, so the result cannot be turned back into the original.
    for (const char32_t c : text.toUcs4()) {
        if (!needsEscape(c, keepsLines)) {
            out.append(QString::fromUcs4(&c, 1));
            continue;
        }
        switch (c) {
        case U'\n': out += QLatin1String("\\n"); break;
        case U'\r': out += QLatin1String("\\r"); break;
        case U'\t': out += QLatin1String("\\t"); break;
        default:
            if (c < 0x100)
                out += QLatin1String("\\x") + QStringLiteral("%1").arg(uint(c), 2, 16, QLatin1Char('0')).toUpper();
            else
                out += QLatin1String("\\u") + QStringLiteral("%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
        }
    }
    return out;
}

} // namespace

QString oneLine(const QString &text) { return escaped(text, false); }

QString multiLine(const QString &text) { return escaped(text, true); }

QString sentence(const QString &pattern, const QStringList &values)
{
    QString out;
    out.reserve(pattern.size() + 32);
    const qsizetype n = pattern.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = pattern.at(i);
        // "%1" gives index 0. "%0", a "%" before a non-digit and a "%" at the end give a negative
        // index and stay literal, as does a number beyond the values. Only one digit is read:
        // "%12" is "%1" followed by "2".
        const int index = c == u'%' && i + 1 < n ? pattern.at(i + 1).digitValue() - 1 : -1;
        if (index < 0 || index >= values.size()) {
            out += c;
            continue;
        }
        const QString &value = values.at(index);
        out += value;
        // Steps over the digit, so the checks below look at what follows the placeholder.
        ++i;
        // One stop for both; an ellipsis ("...") after it is left whole.
        const bool stopFollows = i + 1 < n && pattern.at(i + 1) == u'.' && (i + 2 >= n || pattern.at(i + 2) != u'.');
        if (stopFollows && value.endsWith(u'.'))
            ++i;
    }
    return out;
}

} // namespace DisplayText

