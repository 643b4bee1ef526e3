// The XML property-list form, read with QXmlStreamReader and written with
// QXmlStreamWriter. What the reader is handed is looked at first
// (XmlPrescan): the reader's own bound on entity expansion is per entity,
// not per document, and it compares the attributes of a tag pairwise.
#include "PlistCoding.h"
#include "PlistReasons.h"
#include "XmlPrescan.h"

#include <QCoreApplication>

#include <QDateTime>
#include <QVariantList>
#include <QVariantMap>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>

namespace PlistCoding {

namespace {

// How reading one element ended. A skipped element had a known type but text that did not convert:
// its container leaves it out and reads on. A malformed one ends the whole read.
enum class Outcome { value, skipped, malformed };

struct Item
{
    Outcome outcome = Outcome::malformed;
    QVariant value;
};

Item bad() { return {Outcome::malformed, {}}; }
Item skipped() { return {Outcome::skipped, {}}; }
Item of(QVariant v) { return {Outcome::value, std::move(v)}; }

// Reads an optional sign, an optional 0x prefix and then the magnitude as unsigned: "-0x1F"
// becomes base 16, magnitude 31, result -31.
std::optional<qint64> integerValue(const QString &text)
{
    QString t = text.trimmed();
    bool negative = false;
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        negative = t.startsWith(QLatin1Char('-'));
        t.remove(0, 1);
    }
    int base = 10;
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        t.remove(0, 2);
    }
    // toULongLong skips leading white space and accepts a plus itself, so "-+5" and "- 5" have to
    // be stopped here.
    if (t.isEmpty() || !t.at(0).isLetterOrNumber())
        return std::nullopt;
    bool ok = false;
    const qulonglong magnitude = t.toULongLong(&ok, base);
    if (!ok)
        return std::nullopt;
    if (negative) {
        // The negative side reaches one further than the positive: a magnitude of
        // 9223372036854775808 is still the smallest qint64.
        if (magnitude > qulonglong(std::numeric_limits<qint64>::max()) + 1)
            return std::nullopt;
        // The subtraction is done unsigned, where it wraps by definition; negating a signed value
        // would overflow for the smallest one.
        return qint64(0 - magnitude);
    }
    // Above the signed range: kept as its two's complement, as the binary form does.
    return qint64(magnitude);
}

std::optional<double> realValue(const QString &text)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("nan"))
        return std::nan("");
    for (const char *inf : {"inf", "+inf", "infinity", "+infinity"}) {
        if (t == QLatin1String(inf))
            return HUGE_VAL;
    }
    if (t == QLatin1String("-inf") || t == QLatin1String("-infinity"))
        return -HUGE_VAL;
    bool ok = false;
    const double d = t.toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

std::optional<QDateTime> dateValue(const QString &text)
{
    QDateTime dt = QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
    if (!dt.isValid())
        return std::nullopt;
    // Without a zone the text means UTC, never the machine's local time.
    if (dt.timeSpec() == Qt::LocalTime)
        dt.setTimeSpec(Qt::UTC);
    // Times with an offset are turned into the same moment in UTC: 12:00:00+02:00 becomes
    // 10:00:00Z.
    return QDateTime::fromMSecsSinceEpoch(dt.toMSecsSinceEpoch(), Qt::UTC);
}

// Reads one document by recursive descent: value() picks by element name, and array() and
// dictionary() call it again for their children. The methods share one forward-only stream, so
// each relies on the token where the one before it stopped. An instance is good for a single
// run().
class Reader
{
public:
    explicit Reader(const QByteArray &bytes) : m_bytes(bytes)
    {
        // A property list has no namespaces: "x:dict" is no dictionary.
        m_xml.setNamespaceProcessing(false);
    }

    // Writes `failure` only when the result is none, and accepts a null pointer. prescan() sets
    // its own reason; for the later steps m_tooDeep tells excessive nesting from other errors.
    std::optional<QVariant> run(QString *failure)
    {
        if (!prescan(failure))
            return std::nullopt;
        const std::optional<QVariant> root = read();
        if (!root && failure)
            *failure = m_tooDeep ? PlistReasons::tooDeep() : PlistReasons::unreadable();
        return root;
    }

private:
    // Hands the reader the text it will read once all of it has been looked at.
    bool prescan(QString *failure)
    {
        constexpr qsizetype piece = 64 * 1024;
        XmlPrescan scan(maxAttributes);
        QString text;
        // The last piece is cut to what is left: 150 KiB goes through as 64, 64 and 22 KiB. Empty
        // input skips the loop, and read() then fails because it finds no element.
        for (qsizetype at = 0; at < m_bytes.size(); at += piece) {
            const auto next = scan.next(QByteArrayView(m_bytes).sliced(at, std::min(piece, m_bytes.size() - at)));
            if (!next) {
                if (failure) {
                    if (scan.problem() == XmlPrescan::Problem::tooManyAttributes)
                        *failure = QCoreApplication::translate("PlistCoding", "Die Eigenschaftsliste enthält ein Element "
                                                                              "mit mehr als %L1 Attributen und wurde nicht "
                                                                              "gelesen.")
                                       .arg(maxAttributes);
                    else if (scan.problem() == XmlPrescan::Problem::declarations)
                        *failure = QCoreApplication::translate("PlistCoding", "Die Eigenschaftsliste bringt eigene "
                                                                              "Deklarationen (Entitäten) mit und wurde "
                                                                              "nicht gelesen.");
                    else if (scan.problem() == XmlPrescan::Problem::encoding)
                        *failure = PlistReasons::unknownEncoding();
                    else
                        *failure = PlistReasons::unreadable();
                }
                return false;
            }
            text += *next;
        }
        m_xml.addData(text);
        return true;
    }

    std::optional<QVariant> read()
    {
        if (!nextElement())
            return std::nullopt;
        Item root;
        // The plist wrapper is optional; a bare value such as a dict is accepted as the root too.
        if (m_xml.qualifiedName() == QLatin1String("plist")) {
            if (!nextElement())
                return std::nullopt;
            root = value(0);
            // Exactly one value may stand in the wrapper. A skipped root passes this test and is
            // turned down at the end of the method.
            if (root.outcome == Outcome::malformed || !closes(QLatin1String("plist")))
                return std::nullopt;
        } else {
            root = value(0);
        }
        // Nothing but comments and white space may follow.
        while (!m_xml.atEnd()) {
            const auto token = m_xml.readNext();
            if (token == QXmlStreamReader::StartElement
                || (token == QXmlStreamReader::Characters && !m_xml.isWhitespace()))
                return std::nullopt;
        }
        // Running the loop to the end also brings out syntax errors behind the root, which show up
        // here. A skipped root has no container to be left out of, so a lone integer element
        // holding "abc" fails the read.
        if (m_xml.hasError() || root.outcome != Outcome::value)
            return std::nullopt;
        return root.value;
    }

    // Moves to the next start element; false at an end element, text or error.
    bool nextElement()
    {
        // The caller cannot tell from false alone why the walk stopped, so array() and
        // dictionary() check afterwards that they stand on their own end element.
        while (!m_xml.atEnd()) {
            switch (m_xml.readNext()) {
            case QXmlStreamReader::StartElement:
                return true;
            case QXmlStreamReader::Characters:
                if (!m_xml.isWhitespace())
                    return false;
                break;
            case QXmlStreamReader::EndElement:
            case QXmlStreamReader::EntityReference:
            case QXmlStreamReader::Invalid:
                return false;
            default: // document start, DTD, comments, processing instructions
                break;
            }
        }
        return false;
    }

    // After a value: true when the next token that matters closes `name`.
    bool closes(QLatin1String name)
    {
        while (!m_xml.atEnd()) {
            switch (m_xml.readNext()) {
            case QXmlStreamReader::EndElement:
                return m_xml.qualifiedName() == name;
            case QXmlStreamReader::Characters:
                if (!m_xml.isWhitespace())
                    return false;
                break;
            case QXmlStreamReader::Comment:
            case QXmlStreamReader::ProcessingInstruction:
                break;
            // A second value inside the wrapper arrives here as a start element.
            default:
                return false;
            }
        }
        return false;
    }

    // The text of the element the reader stands on, up to its end element;
    // none for an element inside it, or for a reference to an entity nothing
    // declares (an external document type may name one; it is never fetched),
    // which would otherwise vanish from the text.
    std::optional<QString> text()
    {
        QString t;
        while (!m_xml.atEnd()) {
            switch (m_xml.readNext()) {
            case QXmlStreamReader::Characters:
                // The text may come in several pieces, for instance around a comment, so it is
                // collected: "ab", a comment and "c" give "abc".
                t += m_xml.text();
                break;
            case QXmlStreamReader::Comment:
            case QXmlStreamReader::ProcessingInstruction:
                break;
            case QXmlStreamReader::EndElement:
                return t;
            default:
                return std::nullopt;
            }
        }
        return std::nullopt;
    }

    // The value whose start element the reader stands on; leaves the reader
    // on its end element.
    Item value(int depth)
    {
        // This is a view into the reader's own storage, so it must not be used once the reader has
        // moved on.
        const QStringView name = m_xml.qualifiedName();
        if (name == QLatin1String("dict") || name == QLatin1String("array")) {
            // The root has depth 0, so at most maxDepth containers can be nested, which bounds the
            // recursion. With a limit of 2, an array in an array would pass and a third one inside
            // would be refused. Plain values are not counted.
            if (depth >= maxDepth) {
                m_tooDeep = true;
                return bad();
            }
            return name == QLatin1String("dict") ? dictionary(depth) : array(depth);
        }
        if (name == QLatin1String("true") || name == QLatin1String("false")) {
            const bool b = name == QLatin1String("true");
            const std::optional<QString> t = text();
            // An empty-element tag is reported as a start and an end, so text() returns an empty
            // string for it. Any content other than white space makes the document malformed, not
            // just this value skipped.
            return t && t->trimmed().isEmpty() ? of(QVariant(b)) : bad();
        }
        // The type is settled before text() advances the reader and the view in `name` goes stale.
        const bool isString = name == QLatin1String("string");
        const bool isInteger = name == QLatin1String("integer");
        const bool isReal = name == QLatin1String("real");
        const bool isDate = name == QLatin1String("date");
        const bool isData = name == QLatin1String("data");
        // This also refuses a key element standing where a value belongs.
        if (!isString && !isInteger && !isReal && !isDate && !isData)
            return bad();
        const std::optional<QString> t = text();
        if (!t)
            return bad();
        // Strings keep their white space; the number and date readers trim theirs.
        if (isString)
            return of(QVariant(*t));
        if (isInteger) {
            const auto v = integerValue(*t);
            return v ? of(QVariant(*v)) : skipped();
        }
        if (isReal) {
            const auto v = realValue(*t);
            return v ? of(QVariant(*v)) : skipped();
        }
        if (isDate) {
            const auto v = dateValue(*t);
            return v ? of(QVariant(*v)) : skipped();
        }
        // Characters outside Latin-1 turn into "?", which is not in the base64 alphabet, so such
        // data fails to decode and is skipped.
        QByteArray base64 = t->toLatin1();
        // Encoded data is usually wrapped and indented, and the strict decoding below would stop
        // at the first blank or line break.
        base64.replace(' ', "").replace('\t', "").replace('\n', "").replace('\r', "");
        const auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
        return decoded ? of(QVariant(*decoded)) : skipped();
    }

    Item array(int depth)
    {
        QVariantList list;
        while (nextElement()) {
            Item item = value(depth + 1);
            if (item.outcome == Outcome::malformed)
                return item;
            // A skipped item leaves no gap, so later ones move up: 1, "x", 3 read as integers give
            // a list of two, with 3 at index 1.
            if (item.outcome == Outcome::value)
                list.append(std::move(item.value));
        }
        // The loop also ends at stray text or a syntax error; only the array's own end element
        // makes the list complete.
        if (m_xml.hasError() || !m_xml.isEndElement() || m_xml.qualifiedName() != QLatin1String("array"))
            return bad();
        return of(QVariant(list));
    }

    Item dictionary(int depth)
    {
        QVariantMap map;
        // Keys and values must alternate. A key followed directly by the end of the dictionary
        // fails, because nextElement() returns false there.
        while (nextElement()) {
            if (m_xml.qualifiedName() != QLatin1String("key"))
                return bad();
            const std::optional<QString> key = text();
            if (!key || !nextElement())
                return bad();
            Item item = value(depth + 1);
            if (item.outcome == Outcome::malformed)
                return item;
            // A skipped value drops its key as well. When a key occurs twice the later value
            // replaces the earlier one, unless the later one is skipped. The map sorts by key, so
            // the order in the document is not kept.
            if (item.outcome == Outcome::value)
                map.insert(*key, std::move(item.value));
        }
        if (m_xml.hasError() || !m_xml.isEndElement() || m_xml.qualifiedName() != QLatin1String("dict"))
            return bad();
        return of(QVariant(map));
    }

    // Held by reference: the bytes must outlive the reader.
    const QByteArray &m_bytes;
    QXmlStreamReader m_xml;
    // Set where value() refuses a container and read by run() once the failure has travelled up.
    bool m_tooDeep = false;
};

// XML 1.0 carries no U+0000, no other control character but tab and line
// ends, no U+FFFE/U+FFFF and no unpaired surrogate.
bool xmlCanCarry(const QString &s)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s.at(i).unicode();
        if (c < 0x20 && c != 0x9 && c != 0xa && c != 0xd)
            return false;
        if (c == 0xfffe || c == 0xffff)
            return false;
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 >= s.size() || !QChar::isLowSurrogate(s.at(i + 1).unicode()))
                return false;
            // Steps over the low half of a valid pair, which the next round would otherwise take
            // for an unpaired one.
            ++i;
        } else if (QChar::isLowSurrogate(c)) {
            return false;
        }
    }
    return true;
}

// Like writeTextElement, but a carriage return goes out as a character
// reference: written as it is, every XML reader would turn it into a line feed.
void writeText(QXmlStreamWriter &w, const QString &name, const QString &text)
{
    w.writeStartElement(name);
    // Each gap between two parts stands for one carriage return: "a\rb" gives "a", the reference,
    // "b". An empty text gives a single empty part and so an empty element.
    const QStringList parts = text.split(QLatin1Char('\r'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            w.writeEntityReference(QStringLiteral("#13"));
        if (!parts.at(i).isEmpty())
            w.writeCharacters(parts.at(i));
    }
    w.writeEndElement();
}

// Seventeen significant digits bring back the same double when read again; 0.1 is written as
// 0.10000000000000001. The names for NaN and the infinities are among those realValue() accepts.
QString realText(double d)
{
    if (std::isnan(d))
        return QStringLiteral("nan");
    if (std::isinf(d))
        return d > 0 ? QStringLiteral("+infinity") : QStringLiteral("-infinity");
    return QString::number(d, 'g', 17);
}

// Writes one value and, for containers, calls itself for the children. False means that something
// inside cannot be expressed, and elements may then be left open in the writer, so the caller must
// discard the output. The type has to match exactly: a QVariant holding a plain int or a float is
// refused, only qint64 and double pass.
bool writeValue(QXmlStreamWriter &w, const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
        w.writeEmptyElement(v.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
        return true;
    case QMetaType::LongLong:
        w.writeTextElement(QStringLiteral("integer"), QString::number(v.toLongLong()));
        return true;
    case QMetaType::Double:
        w.writeTextElement(QStringLiteral("real"), realText(v.toDouble()));
        return true;
    case QMetaType::QString: {
        const QString s = v.toString();
        if (!xmlCanCarry(s))
            return false;
        writeText(w, QStringLiteral("string"), s);
        return true;
    }
    case QMetaType::QByteArray:
        w.writeTextElement(QStringLiteral("data"), QString::fromLatin1(v.toByteArray().toBase64()));
        return true;
    case QMetaType::QDateTime: {
        // The XML form has whole seconds and four-digit years only.
        const QDateTime dt = v.toDateTime().toUTC();
        // The year is checked after the conversion to UTC, which can move it: 23:30 on 31 December
        // 9999 at one hour behind UTC falls in year 10000 and is refused.
        const int year = dt.date().year();
        if (!dt.isValid() || year < 1 || year > 9999)
            return false;
        w.writeTextElement(QStringLiteral("date"), dt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")));
        return true;
    }
    case QMetaType::QVariantList: {
        w.writeStartElement(QStringLiteral("array"));
        const QVariantList list = v.toList();
        // Unlike reading, writing leaves nothing out: one item that cannot be written fails the
        // whole document.
        for (const QVariant &item : list) {
            if (!writeValue(w, item))
                return false;
        }
        w.writeEndElement();
        return true;
    }
    case QMetaType::QVariantMap: {
        w.writeStartElement(QStringLiteral("dict"));
        const QVariantMap map = v.toMap();
        // The map iterates in key order, so equal dictionaries give the same text.
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            if (!xmlCanCarry(it.key()))
                return false;
            writeText(w, QStringLiteral("key"), it.key());
            if (!writeValue(w, it.value()))
                return false;
        }
        w.writeEndElement();
        return true;
    }
    default:
        return false;
    }
}

} // namespace

// The Reader lives only within this statement, so its reference to `bytes` stays valid throughout.
std::optional<QVariant> readXml(const QByteArray &bytes, QString *failure)
{
    return Reader(bytes).run(failure);
}

// Returns an empty array when the value cannot be written. A successful result is never empty, as
// it holds at least the document head and the plist element, so callers can tell the two apart.
QByteArray writeXml(const QVariant &root)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(-1); // one tab per level
    w.writeStartDocument();
    w.writeDTD(QStringLiteral("<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                              "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">"));
    w.writeStartElement(QStringLiteral("plist"));
    w.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    // `out` already holds the head and perhaps part of the value at this point; returning a fresh
    // array keeps that fragment from the caller.
    if (!writeValue(w, root))
        return {};
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

} // namespace PlistCoding
