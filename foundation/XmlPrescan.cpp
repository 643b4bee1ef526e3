/*
 * Decodes a document piece by piece and walks the text with a character state machine before it is
 * handed to the XML reader. next() passes bytes to choose() until the encoding is settled, decodes
 * everything held so far again from the first byte with the final decoder, and lets scan() look at
 * the result. Decoder, state and counters live on between calls, so pieces must come in order and
 * one object serves one document. Once m_problem is set, next() returns nothing for good.
 */
#include "XmlPrescan.h"

#include <QRegularExpression>

#include <utility>

XmlPrescan::Choice XmlPrescan::choose(QByteArrayView bytes)
{
    // As the reader does: the byte-order mark or the first bytes (as they
    // would spell "<"), UTF-8 when they say nothing; then the encoding the
    // whole declaration names, from the start of the bytes. The bytes are
    // held until the declaration has ended or there is none.
    m_head += bytes;
    // A UTF-32 mark or first character takes four bytes, so fewer cannot settle the guess. The
    // decoder keeps its own state: it is given all held bytes once, and after that just the new
    // piece.
    if (!m_headDecoder) {
        if (m_head.size() < 4)
            return Choice::undecided;
        m_initial = QStringConverter::encodingForData(m_head, u'<').value_or(QStringConverter::Utf8);
        m_headDecoder.emplace(m_initial);
        bytes = m_head;
    }
    const qsizetype seen = m_headText.size();
    m_headText += (*m_headDecoder)(bytes);
    static const QString start = QStringLiteral("<?xml");
    // Also catches an empty text and the bare "<?xml", whose sixth character tells a declaration
    // from a name such as "<?xml-stylesheet". Past this line a text that starts with "<?xml" has
    // at least six characters, which the at() below relies on.
    if (m_headText.size() <= start.size() && start.startsWith(m_headText))
        return Choice::undecided;
    const bool declares = m_headText.startsWith(start)
        && QStringView(u" \t\r\n").contains(m_headText.at(start.size()));
    if (declares) {
        // Starts one character before the new text, because "?>" may be split: with 40 characters
        // seen and the "?" at 39, the search begins at 39. The max keeps -1 out, which indexOf()
        // would take as counting from the end.
        const qsizetype end = m_headText.indexOf(QLatin1String("?>"), std::max<qsizetype>(0, seen - 1));
        if (end < 0 && m_head.size() <= maxDeclaration)
            return Choice::undecided;
        // The check above bounds the bytes held while no end is found; this one also refuses an
        // end that lies too far on when one large piece brought it.
        if (end < 0 || end + 2 > maxDeclaration) {
            m_problem = Problem::encoding; // a declaration it cannot finish reading
            return Choice::refused;
        }
        static const QRegularExpression declared(
            QStringLiteral("^<\\?xml\\s[^?>]*\\bencoding\\s*=\\s*([\"'])([^\"'?>]*)\\1"));
        if (const auto m = declared.match(m_headText.left(end + 2)); m.hasMatch()) {
            // By name, as the reader looks it up: Qt's own encodings and, where
            // Qt is built with ICU, every one ICU knows (windows-1252, Shift_JIS).
            const QByteArray name = m.captured(2).toUtf8();
            QStringDecoder named(name.constData());
            if (!named.isValid()) {
                m_problem = Problem::encoding;
                return Choice::refused;
            }
            // A name that only ICU knows gives no value here, which compares unequal to Utf8, so
            // next() does not apply its UTF-8 error check to it.
            m_utf8 = QStringConverter::encodingForName(name.constData()) == QStringConverter::Utf8;
            m_decoder.emplace(std::move(named));
            return Choice::decided;
        }
    }
    // Reached without a declaration, or with one that names no encoding: the guess from the first
    // bytes stands.
    m_utf8 = m_initial == QStringConverter::Utf8;
    m_decoder.emplace(m_initial);
    return Choice::decided;
}

std::optional<QString> XmlPrescan::next(QByteArrayView bytes)
{
    if (m_problem != Problem::none)
        return std::nullopt;
    QByteArray held;
    if (!m_decoder) {
        switch (choose(bytes)) {
        case Choice::refused: return std::nullopt;
        case Choice::undecided: return QString();
        case Choice::decided:
            // m_head already contains this call's bytes, so it replaces them rather than preceding
            // them. `held` must outlive the decoding below, since `bytes` is only a view into it.
            held = std::exchange(m_head, QByteArray());
            bytes = held;
            m_headDecoder.reset();
            m_headText.clear();
            break;
        }
    }
    QString text = (*m_decoder)(bytes);
    // Bytes that are no UTF-8 stop the reader ("incorrectly encoded
    // content"); here they would become U+FFFD and read on.
    if (m_utf8 && m_decoder->hasError()) {
        m_problem = Problem::malformed;
        return std::nullopt;
    }
    // Put back before the check below, so a piece that decodes to nothing just holds the surrogate
    // again. With D83D ending one piece and DE00 starting the next, both are handed out together.
    if (!m_held.isNull())
        text.prepend(std::exchange(m_held, QChar()));
    if (!text.isEmpty() && text.back().isHighSurrogate()) {
        m_held = text.back();
        text.chop(1);
    }
    // Scanned after the surrogate is taken off, so m_scanned counts exactly what is handed out. On
    // refusal the whole piece is withheld, including the part before the offending character.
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
                // Counted anew for each tag, so the bound holds per tag and not per document.
                m_attributes = 0;
                m_state = c == u'>' ? State::text : State::startTag;
            }
            break;
        case State::bang: {
            m_pending += QChar(c);
            static const QString comment = QStringLiteral("--"), cdata = QStringLiteral("[CDATA["),
                                 doctype = QStringLiteral("DOCTYPE");
            // The dashes of the opening do not count towards the end: "<!-->" leaves the comment
            // open.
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
            // At least two, not exactly two: "]]]>" ends a CDATA section with a run of three.
            // Taking m_resume resets it to text, so only a section begun in an internal subset
            // returns there.
            if (c == (m_state == State::comment ? u'-' : u']'))
                ++m_run;
            else if (c == u'>' && m_run >= 2)
                m_state = std::exchange(m_resume, State::text);
            else
                m_run = 0;
            break;
        case State::pi:
            if (c == u'>' && m_run)
                m_state = std::exchange(m_resume, State::text);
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
            // An internal subset: anything in it but white space, comments
            // and instructions is a declaration (entities, attribute
            // defaults) or a reference to one.
            if (c == u']') {
                m_state = State::doctype;
            } else if (c == u'<') {
                m_markupAt = m_scanned + i;
                m_state = State::subsetLt;
            } else if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r') {
                m_problem = Problem::declarations;
                return false;
            }
            break;
        case State::subsetLt:
            // Set before the kind is known: an instruction or comment needs both values, and the
            // remaining branches refuse the document.
            m_run = 0;
            m_resume = State::subset;
            if (c == u'?') {
                m_state = State::pi;
            } else if (c == u'!') {
                m_pending.clear();
                m_state = State::subsetBang;
            } else {
                m_problem = Problem::declarations;
                return false;
            }
            break;
        case State::subsetBang:
            m_pending += QChar(c);
            // A single "-" waits for the second; "<!ENTITY" is refused at its "E".
            if (m_pending == QLatin1String("--")) {
                m_state = State::comment;
            } else if (m_pending != QLatin1String("-")) {
                m_problem = Problem::declarations;
                return false;
            }
            break;
        }
    }
    m_scanned += text.size();
    return true;
}
