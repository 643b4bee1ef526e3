/*
 * Turns a version text into a list of numbers and compares such lists. Parsing trims the text,
 * keeps the head before the first comma, space or parenthesis, splits that at dots, hyphens and
 * underscores, and reads the number at the start of each piece until one does not fit.
 */
#include "VersionNumber.h"

#include <QChar>

#include <limits>
#include <string>
#include <string_view>

namespace {

// Spaces, tabs and the other space separators; line breaks stay.
bool isBlank(char32_t c)
{
    return c == U'\t' || QChar::category(c) == QChar::Separator_Space;
}

bool isNumeric(char32_t c) { return QChar::isNumber(c); }

// Empty pieces are left out, so "1..2" gives "1" and "2".
QList<std::u32string> splitAt(const std::u32string &text, std::u32string_view separators)
{
    QList<std::u32string> pieces;
    std::u32string current;
    for (char32_t c : text) {
        if (separators.find(c) != std::u32string_view::npos) {
            if (!current.empty())
                pieces.append(current);
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    if (!current.empty())
        pieces.append(current);
    return pieces;
}

} // namespace

std::optional<VersionNumber> VersionNumber::parse(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    return parse(*text);
}

std::optional<VersionNumber> VersionNumber::parse(const QString &text)
{
    if (text.isNull())
        return std::nullopt;

    const QList<uint> ucs = text.toUcs4();
    std::u32string all(ucs.begin(), ucs.end());
    size_t begin = 0, end = all.size();
    while (begin < end && isBlank(all[begin]))
        ++begin;
    while (end > begin && isBlank(all[end - 1]))
        --end;
    if (begin == end)
        return std::nullopt;
    const std::u32string trimmed = all.substr(begin, end - begin);

    // "1.2.3 (45)" leaves the head "1.2.3". "Version 2.0" leaves "Version", which has no number,
    // so the result is none.
    const QList<std::u32string> heads = splitAt(trimmed, U", (");
    const std::u32string head = heads.isEmpty() ? trimmed : heads.first();

    QList<qint64> parts;
    for (const std::u32string &piece : splitAt(head, U".-_")) {
        size_t i = 0;
        // Only the first piece may have a prefix before its number: "v1.2" gives 1, 2, while
        // "1.b2" stops after 1. Text behind a number is passed over without ending the walk, so
        // "1.2b3.4" gives 1, 2, 4.
        if (parts.isEmpty()) {
            while (i < piece.size() && !isNumeric(piece[i]))
                ++i;
        }
        if (i >= piece.size() || !isNumeric(piece[i]))
            break;
        size_t runEnd = i;
        while (runEnd < piece.size() && isNumeric(piece[runEnd]))
            ++runEnd;
        // Only ASCII digits are read; other numerals and overflow end the walk.
        bool readable = true;
        qint64 value = 0;
        for (size_t k = i; k < runEnd; ++k) {
            const char32_t c = piece[k];
            if (c < U'0' || c > U'9') {
                readable = false;
                break;
            }
            const int digit = int(c - U'0');
            // Tests before multiplying, so the signed value cannot overflow. At 922337203685477580
            // a digit 7 still fits and gives the maximum; a digit 8 lowers the limit to
            // 922337203685477579 and is refused.
            if (value > (std::numeric_limits<qint64>::max() - digit) / 10) {
                readable = false;
                break;
            }
            value = value * 10 + digit;
        }
        if (!readable)
            break;
        parts.append(value);
    }
    if (parts.isEmpty())
        return std::nullopt;

    VersionNumber v;
    v.parts = parts;
    v.raw = QString::fromUcs4(trimmed.data(), qsizetype(trimmed.size()));
    return v;
}

// Compares numbers, not text, so 1.10 comes after 1.9. The ordering is weak because equivalent
// versions may differ in `raw`.
std::weak_ordering operator<=>(const VersionNumber &a, const VersionNumber &b)
{
    const qsizetype n = qMax(a.parts.size(), b.parts.size());
    for (qsizetype i = 0; i < n; ++i) {
        const qint64 x = i < a.parts.size() ? a.parts.at(i) : 0;
        const qint64 y = i < b.parts.size() ? b.parts.at(i) : 0;
        if (x != y)
            return x < y ? std::weak_ordering::less : std::weak_ordering::greater;
    }
    return std::weak_ordering::equivalent;
}
