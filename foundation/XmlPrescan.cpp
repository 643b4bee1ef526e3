#include "XmlPrescan.h"

#include <QRegularExpression>

#include <utility>

bool XmlPrescan::choose(QByteArrayView first)
{
    // As the reader does: the byte-order mark or the first bytes (as they
    // would spell "<"), UTF-8 when they say nothing; then the encoding the
    // declaration names, from the start of the bytes.
    QStringConverter::Encoding encoding =
        QStringConverter::encodingForData(first, u'<').value_or(QStringConverter::Utf8);
    const QString head = QStringDecoder(encoding)(first.first(std::min<qsizetype>(first.size(), 1024)));
    static const QRegularExpression declared(
        QStringLiteral("^<\\?xml\\s[^?>]*\\bencoding\\s*=\\s*([\"'])([^\"'?>]*)\\1"));
    if (const auto m = declared.match(head); m.hasMatch()) {
        // By name, as the reader looks it up: Qt's own encodings and, where
        // Qt is built with ICU, every one ICU knows (windows-1252, Shift_JIS).
        QStringDecoder named(m.captured(2).toUtf8().constData());
        if (!named.isValid()) {
            m_problem = Problem::encoding;
            return false;
        }
        m_decoder.emplace(std::move(named));
        return true;
    }
    m_decoder.emplace(encoding);
    return true;
}

std::optional<QString> XmlPrescan::next(QByteArrayView bytes)
{
    if (m_problem != Problem::none || (!m_decoder && !choose(bytes)))
        return std::nullopt;
    QString text = (*m_decoder)(bytes);
    if (!m_held.isNull())
        text.prepend(std::exchange(m_held, QChar()));
    if (!text.isEmpty() && text.back().isHighSurrogate()) {
        m_held = text.back();
        text.chop(1);
    }
    if (!scan(text))
        return std::nullopt;
    return text;
}

bool XmlPrescan::scan(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        switch (m_state) {
        case State::text:
            if (c == u'<') {
                m_markupAt = m_scanned + i;
                m_state = State::lt;
            }
            break;
        case State::lt:
            if (c == u'!') {
                m_pending.clear();
                m_state = State::bang;
            } else if (c == u'?') {
                m_run = 0;
                m_state = State::pi;
            } else if (c == u'/') {
                m_state = State::endTag;
            } else {
                m_attributes = 0;
                m_state = c == u'>' ? State::text : State::startTag;
            }
            break;
        case State::bang: {
            m_pending += QChar(c);
            static const QString comment = QStringLiteral("--"), cdata = QStringLiteral("[CDATA["),
                                 doctype = QStringLiteral("DOCTYPE");
            m_run = 0;
            if (m_pending == comment)
                m_state = State::comment;
            else if (m_pending == cdata)
                m_state = State::cdata;
            else if (m_pending == doctype)
                m_state = State::doctype;
            else if (!comment.startsWith(m_pending) && !cdata.startsWith(m_pending) && !doctype.startsWith(m_pending))
                m_state = State::endTag; // nothing the reader takes: it stops there
            break;
        }
        case State::comment:
        case State::cdata:
            if (c == (m_state == State::comment ? u'-' : u']'))
                ++m_run;
            else if (c == u'>' && m_run >= 2)
                m_state = State::text;
            else
                m_run = 0;
            break;
        case State::pi:
            if (c == u'>' && m_run)
                m_state = State::text;
            m_run = c == u'?';
            break;
        case State::endTag:
            if (c == u'>')
                m_state = State::text;
            break;
        case State::startTag:
            if (c == u'"' || c == u'\'') {
                m_quote = c;
                m_after = State::startTag;
                m_state = State::quoted;
            } else if (c == u'=') {
                // One '=' outside the quoted values per attribute.
                if (++m_attributes > m_maxAttributes) {
                    m_problem = Problem::tooManyAttributes;
                    return false;
                }
            } else if (c == u'>') {
                m_state = State::text;
            }
            break;
        case State::quoted:
            if (c == m_quote)
                m_state = m_after;
            break;
        case State::doctype:
            if (c == u'"' || c == u'\'') {
                m_quote = c;
                m_after = State::doctype;
                m_state = State::quoted;
            } else if (c == u'[') {
                m_state = State::subset;
            } else if (c == u'>') {
                m_state = State::text;
            }
            break;
        case State::subset:
            // An internal subset: anything in it but white space is a
            // declaration (entities, attribute defaults).
            if (c == u']') {
                m_state = State::doctype;
            } else if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r') {
                m_problem = Problem::declarations;
                return false;
            }
            break;
        }
    }
    m_scanned += text.size();
    return true;
}
