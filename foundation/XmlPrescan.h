#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

#include <optional>

// What a QXmlStreamReader of outside bytes is handed, looked at before it
// sees it. The reader expands entities and checks the attributes of a tag
// against each other while it reads the tag, so a bound checked on what it
// hands out comes too late: a few kilobytes of references to one declared
// entity fill gigabytes, one tag of many attributes takes minutes. This
// decodes the bytes as the reader would (byte-order mark or first bytes, then
// the encoding the whole declaration names), refuses a document type with
// declarations of its own (entities, attribute defaults: neither feeds nor
// property lists need them; an internal subset of only white space, comments
// and instructions declares nothing) and a tag past `maxAttributes`, refuses
// an encoding the reader would not know, a declaration longer than
// `maxDeclaration` and bytes that are no UTF-8 where the text is UTF-8 (the
// reader stops at them), and gives the text to hand on with
// QXmlStreamReader::addData(QString), which then reads exactly what was looked
// at. Comments, CDATA sections, processing instructions and quoted values are
// skipped as the reader skips them. Linear in the text; keeps a few
// characters between pieces, and the bytes up to the declaration's end.
class XmlPrescan
{
public:
    enum class Problem { none, declarations, tooManyAttributes, encoding, malformed };

    // Bytes held to find the end of the XML declaration.
    static constexpr qsizetype maxDeclaration = 1024 * 1024;

    explicit XmlPrescan(int maxAttributes) : m_maxAttributes(maxAttributes) {}

    // The next bytes of the document, in order; the text to hand on (empty
    // while the declaration has not ended), or none once the document is
    // refused (problem() says why).
    std::optional<QString> next(QByteArrayView bytes);

    Problem problem() const { return m_problem; }

    // Whether the text handed out so far ends inside a comment, CDATA section
    // or processing instruction, and where that section's "<" lies among all
    // the characters handed out. The reader scans such a section again from
    // its start at every piece it is handed, so it is best handed it whole.
    bool insideSection() const
    {
        return m_state == State::comment || m_state == State::cdata || m_state == State::pi;
    }
    qsizetype sectionStart() const { return m_markupAt; }

private:
    enum class State {
        text, lt, bang, comment, cdata, pi, endTag, startTag, quoted, doctype, subset, subsetLt, subsetBang
    };
    enum class Choice { undecided, decided, refused };
    Choice choose(QByteArrayView bytes);
    bool scan(QStringView text);

    int m_maxAttributes;
    Problem m_problem = Problem::none;
    std::optional<QStringDecoder> m_decoder;
    bool m_utf8 = false;
    // Until the encoding is chosen: the bytes so far, and their text in the
    // encoding the first bytes tell.
    QByteArray m_head;
    QStringConverter::Encoding m_initial = QStringConverter::Utf8;
    std::optional<QStringDecoder> m_headDecoder;
    QString m_headText;
    State m_state = State::text;
    State m_after = State::text;  // where a quoted value returns to
    State m_resume = State::text; // where a comment or instruction returns to
    QString m_pending;           // the start of a "<!" construct not yet told apart
    QChar m_held;                // a high surrogate whose low half comes with the next bytes
    char16_t m_quote = 0;
    int m_attributes = 0;
    int m_run = 0; // of '-' in a comment, ']' in CDATA, '?' in an instruction
    qsizetype m_scanned = 0;  // characters handed out before the text being scanned
    qsizetype m_markupAt = 0; // of the last "<" that began markup
};
