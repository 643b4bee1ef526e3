/*
 * Turns the bytes of a strings table into a key-to-value map, or into nothing when they are not
 * one. decodeStrings first offers the bytes to decodeDictionary and takes the text route only when
 * that declines. There the bytes are decoded to a QString, and a single forward-moving position
 * walks it: blanks and comments are skipped, a token is read, and the next character decides
 * between a pair and a lone key. A failure at any step drops all pairs gathered so far.
 */
#include "PropertyList.h"

#include <QStringDecoder>

namespace PropertyList {

namespace {

// The text form of a strings table: quoted or bare tokens, "key = value;"
// or "key;" (value = key), C comments. Anything else ends the parse as "not
// a strings table" so that a stray file never yields half-read values.
class StringsParser
{
public:
    explicit StringsParser(const QString &text) : m_text(text) {}

    std::optional<QVariantMap> parse()
    {
        QVariantMap map;
        for (;;) {
            if (!skipSpace())
                return std::nullopt;
            // The only successful end is here, between entries, so text holding nothing but blanks
            // and comments gives an empty map, not a failure.
            if (m_pos >= m_text.size())
                return map;
            QString key, value;
            if (!token(&key) || !skipSpace())
                return std::nullopt;
            if (peek() == QLatin1Char('=')) {
                ++m_pos;
                if (!skipSpace() || !token(&value) || !skipSpace())
                    return std::nullopt;
            } else {
                value = key;
            }
            if (peek() != QLatin1Char(';'))
                return std::nullopt;
            ++m_pos;
            // A repeated key keeps its last value.
            map.insert(key, value);
        }
    }

private:
    QChar peek() const { return m_pos < m_text.size() ? m_text.at(m_pos) : QChar(); }

    // Stops at the next significant character or at the end of the text; false means only an
    // unclosed block comment.
    bool skipSpace()
    {
        while (m_pos < m_text.size()) {
            const QChar c = m_text.at(m_pos);
            if (c.isSpace()) {
                ++m_pos;
            } else if (m_text.mid(m_pos, 2) == QLatin1String("//")) {
                const qsizetype end = m_text.indexOf(QLatin1Char('\n'), m_pos);
                m_pos = end < 0 ? m_text.size() : end + 1;
            } else if (m_text.mid(m_pos, 2) == QLatin1String("/*")) {
                const qsizetype end = m_text.indexOf(QLatin1String("*/"), m_pos + 2);
                if (end < 0)
                    return false;
                m_pos = end + 2;
            } else {
                break;
            }
        }
        return true;
    }

    bool token(QString *out)
    {
        if (peek() == QLatin1Char('"'))
            return quoted(out);
        const qsizetype start = m_pos;
        while (m_pos < m_text.size()) {
            const QChar c = m_text.at(m_pos);
            // Slash and colon belong to bare tokens, so a//b is one token; a comment is recognised
            // only where skipSpace runs.
            if (!(c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.')
                  || c == QLatin1Char('$') || c == QLatin1Char('/') || c == QLatin1Char(':')
                  || c == QLatin1Char('-')))
                break;
            ++m_pos;
        }
        *out = m_text.mid(start, m_pos - start);
        return m_pos > start;
    }

    bool quoted(QString *out)
    {
        ++m_pos;
        QString s;
        while (m_pos < m_text.size()) {
            const QChar c = m_text.at(m_pos++);
            if (c == QLatin1Char('"')) {
                *out = s;
                return true;
            }
            if (c != QLatin1Char('\\')) {
                s += c;
                continue;
            }
            if (m_pos >= m_text.size())
                return false;
            const QChar e = m_text.at(m_pos++);
            switch (e.unicode()) {
            case 'n': s += QLatin1Char('\n'); break;
            case 't': s += QLatin1Char('\t'); break;
            case 'r': s += QLatin1Char('\r'); break;
            case 'U':
            case 'u': {
                bool ok = false;
                // Four hex digits give one UTF-16 unit: \U00e4 becomes ä. A character outside the
                // basic plane needs two such escapes, whose units join in the string.
                const uint code = m_text.mid(m_pos, 4).toUInt(&ok, 16);
                if (!ok)
                    return false;
                s += QChar(char16_t(code));
                m_pos += 4;
                break;
            }
            default: s += e; break;
            }
        }
        return false;
    }

    // Held by reference, so the text must outlive the parser.
    const QString &m_text;
    qsizetype m_pos = 0;
};

} // namespace

std::optional<QVariantMap> decodeStrings(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return std::nullopt;
    if (auto dict = decodeDictionary(bytes))
        return dict;
    // Recognised by a byte order mark; without one the text is read as UTF-8, and malformed input
    // is refused below.
    auto encoding = QStringConverter::encodingForData(bytes);
    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8));
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return StringsParser(text).parse();
}

} // namespace PropertyList
