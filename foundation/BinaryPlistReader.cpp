// Reader of the binary property-list form ("bplist00"): a header, the objects,
// a table of object offsets and a 32-byte trailer. Every offset, length and
// reference is checked against the file before it is used.
#include "PlistCoding.h"
#include "PlistReasons.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHash>
#include <QVariantList>
#include <QVariantMap>

#include <cstring>
#include <limits>
#include <vector>

namespace PlistCoding {

namespace {

constexpr qsizetype headerSize = 8;
constexpr qsizetype trailerSize = 32;

enum class Outcome { value, skipped, malformed };

struct Item
{
    Outcome outcome = Outcome::malformed;
    QVariant value;
    static Item skip() { return {Outcome::skipped, {}}; }
    static Item bad() { return {Outcome::malformed, {}}; }
    static Item of(QVariant v) { return {Outcome::value, std::move(v)}; }
};

quint64 bigEndian(const uchar *p, int width)
{
    quint64 v = 0;
    for (int i = 0; i < width; ++i)
        v = (v << 8) | p[i];
    return v;
}

double bigEndianDouble(const uchar *p, int width)
{
    if (width == 4) {
        const quint32 bits = quint32(bigEndian(p, 4));
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    const quint64 bits = bigEndian(p, 8);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

class Reader
{
public:
    explicit Reader(const QByteArray &bytes)
        : m_data(reinterpret_cast<const uchar *>(bytes.constData())), m_size(bytes.size()),
          // Strings and data are decoded once and shared however often the
          // file refers to them; what they hold is counted at every reference.
          m_leafBudget(maxSharedFactor * bytes.size() + (qint64(1) << 20))
    {
    }

    std::optional<QVariant> run(QString *failure)
    {
        const std::optional<QVariant> root = read();
        if (!root && failure) {
            switch (m_refusal) {
            case Refusal::built:
                *failure = QCoreApplication::translate("PlistCoding", "Die Eigenschaftsliste ergäbe beim Lesen mehr "
                                                                      "als %L1 MB an Einträgen und wurde nicht gelesen.")
                               .arg(maxBuiltUnits * builtUnitBytes / (1024 * 1024));
                break;
            case Refusal::leaves:
                *failure = QCoreApplication::translate("PlistCoding", "Die Eigenschaftsliste verweist so oft auf dieselben "
                                                                      "Texte oder Daten, dass sie mehr als das %L1-Fache "
                                                                      "ihrer Größe ergäbe, und wurde nicht gelesen.")
                               .arg(maxSharedFactor);
                break;
            case Refusal::depth:
                *failure = PlistReasons::tooDeep();
                break;
            case Refusal::none:
                *failure = PlistReasons::unreadable();
                break;
            }
        }
        return root;
    }

private:
    std::optional<QVariant> read()
    {
        if (m_size < headerSize + trailerSize + 1 || std::memcmp(m_data, "bplist00", 8) != 0)
            return std::nullopt;
        const uchar *t = m_data + m_size - trailerSize;
        m_offsetWidth = t[6];
        m_refWidth = t[7];
        const quint64 count = bigEndian(t + 8, 8);
        const quint64 top = bigEndian(t + 16, 8);
        const quint64 tableOffset = bigEndian(t + 24, 8);
        if (m_offsetWidth < 1 || m_offsetWidth > 8 || m_refWidth < 1 || m_refWidth > 8)
            return std::nullopt;
        const quint64 tableEnd = quint64(m_size - trailerSize);
        if (count < 1 || top >= count || tableOffset < quint64(headerSize) || tableOffset > tableEnd
            || count > (tableEnd - tableOffset) / quint64(m_offsetWidth))
            return std::nullopt;
        m_objectsEnd = qsizetype(tableOffset);
        m_table = m_data + tableOffset;
        m_count = count;
        m_open.assign(size_t(count), false);
        if (!charge(1))
            return std::nullopt;
        const Item root = nested(top, 0);
        if (root.outcome != Outcome::value)
            return std::nullopt;
        return root.value;
    }

    // The offset of object `index`, or -1 when it lies outside the objects.
    qsizetype offsetOf(quint64 index) const
    {
        const quint64 off = bigEndian(m_table + index * quint64(m_offsetWidth), m_offsetWidth);
        if (off < quint64(headerSize) || off >= quint64(m_objectsEnd))
            return -1;
        return qsizetype(off);
    }

    bool has(qsizetype pos, quint64 length) const
    {
        return pos >= 0 && pos <= m_objectsEnd && length <= quint64(m_objectsEnd - pos);
    }

    // The length that follows a marker: its low nibble, or an integer object
    // after it when the nibble is 15. `pos` moves past what was read.
    std::optional<quint64> length(uchar marker, qsizetype &pos) const
    {
        const int nibble = marker & 0x0f;
        if (nibble != 0x0f)
            return quint64(nibble);
        if (!has(pos, 1))
            return std::nullopt;
        const uchar intMarker = m_data[pos];
        if ((intMarker & 0xf0) != 0x10 || (intMarker & 0x0f) > 3)
            return std::nullopt;
        const int width = 1 << (intMarker & 0x0f);
        if (!has(pos + 1, quint64(width)))
            return std::nullopt;
        const quint64 v = bigEndian(m_data + pos + 1, width);
        if (width == 8 && v > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        pos += 1 + width;
        return v;
    }

    // Counts what the reader builds; false once it comes to more than it may.
    bool charge(qint64 units)
    {
        if ((m_built += units) <= maxBuiltUnits)
            return true;
        m_refusal = Refusal::built;
        return false;
    }

    // The object `index`, its reference already counted.
    Item object(quint64 index, int depth)
    {
        qsizetype pos = offsetOf(index);
        if (pos < 0)
            return Item::bad();
        const uchar marker = m_data[pos++];
        const int kind = marker >> 4;
        const int nibble = marker & 0x0f;
        switch (kind) {
        case 0x0:
            if (nibble == 0x8)
                return Item::of(QVariant(false));
            if (nibble == 0x9)
                return Item::of(QVariant(true));
            if (nibble == 0x0 || nibble == 0xf)
                return Item::skip(); // null, fill
            return Item::bad();
        case 0x1:
            return integer(pos, nibble);
        case 0x2: {
            if (nibble != 2 && nibble != 3)
                return Item::bad();
            const int width = 1 << nibble;
            if (!has(pos, quint64(width)))
                return Item::bad();
            return Item::of(QVariant(bigEndianDouble(m_data + pos, width)));
        }
        case 0x3: {
            if (nibble != 3 || !has(pos, 8))
                return Item::bad();
            const std::optional<QDateTime> date = dateFromPlistSeconds(bigEndianDouble(m_data + pos, 8));
            return date ? Item::of(QVariant(*date)) : Item::skip();
        }
        case 0x4:
        case 0x5:
        case 0x6: {
            const std::optional<QVariant> v = leaf(index, marker, pos);
            return v ? Item::of(*v) : Item::bad();
        }
        case 0x8: {
            // A keyed-archive reference: kept as its number.
            const int width = nibble + 1;
            if (width > 8 || !has(pos, quint64(width)))
                return Item::bad();
            return Item::of(QVariant(qint64(bigEndian(m_data + pos, width))));
        }
        case 0xa:
            return array(marker, pos, depth);
        case 0xb:
        case 0xc: {
            // Sets: well-formed, but of no use to the app.
            const std::optional<quint64> n = length(marker, pos);
            if (!n || *n > quint64(m_objectsEnd) || !has(pos, *n * quint64(m_refWidth)))
                return Item::bad();
            return Item::skip();
        }
        case 0xd:
            return dictionary(marker, pos, depth);
        default:
            return Item::bad();
        }
    }

    Item integer(qsizetype pos, int nibble) const
    {
        if (nibble > 4)
            return Item::bad();
        const int width = 1 << nibble;
        if (!has(pos, quint64(width)))
            return Item::bad();
        if (width < 16)
            return Item::of(QVariant(qint64(bigEndian(m_data + pos, width))));
        // 16 bytes: a signed 128-bit value. An unsigned 64-bit one (upper
        // half zero) is kept as its two's complement, a negative one that
        // fits as it is; anything else is out of range.
        const quint64 high = bigEndian(m_data + pos, 8);
        const quint64 low = bigEndian(m_data + pos + 8, 8);
        if (high == 0 || (high == ~quint64(0) && qint64(low) < 0))
            return Item::of(QVariant(qint64(low)));
        return Item::skip();
    }

    // ASCII (Latin-1 read as is) or UTF-16 big endian; any code unit, U+0000
    // included, is kept.
    std::optional<QString> string(uchar marker, qsizetype &pos) const
    {
        const std::optional<quint64> n = length(marker, pos);
        if (!n)
            return std::nullopt;
        if ((marker >> 4) == 0x5) {
            if (!has(pos, *n))
                return std::nullopt;
            return QString::fromLatin1(reinterpret_cast<const char *>(m_data + pos), qsizetype(*n));
        }
        if (*n > quint64(m_objectsEnd) || !has(pos, *n * 2))
            return std::nullopt;
        QString s(qsizetype(*n), Qt::Uninitialized);
        char16_t *out = reinterpret_cast<char16_t *>(s.data());
        for (qsizetype i = 0; i < qsizetype(*n); ++i)
            out[i] = char16_t(bigEndian(m_data + pos + 2 * i, 2));
        return s;
    }

    // The string or data object `index` (its marker read, its content at
    // `pos`), decoded on its first reference and shared on the others.
    std::optional<QVariant> leaf(quint64 index, uchar marker, qsizetype pos)
    {
        auto known = m_leaves.constFind(index);
        if (known == m_leaves.cend()) {
            std::optional<QVariant> v;
            const int kind = marker >> 4;
            if (kind == 0x4) {
                const std::optional<quint64> n = length(marker, pos);
                if (n && has(pos, *n))
                    v = QVariant(QByteArray(reinterpret_cast<const char *>(m_data + pos), qsizetype(*n)));
            } else if (kind == 0x5 || kind == 0x6) {
                if (const std::optional<QString> s = string(marker, pos))
                    v = QVariant(*s);
            }
            if (!v)
                return std::nullopt;
            // As the file holds it: a byte per ASCII character, two per UTF-16 unit.
            const qint64 size = v->typeId() == QMetaType::QString ? (kind == 0x6 ? 2 : 1) * v->toString().size()
                                                                  : v->toByteArray().size();
            // Built once: its bytes in memory (two per character) and its entry.
            const qint64 heap = v->typeId() == QMetaType::QString ? 2 * v->toString().size() : v->toByteArray().size();
            if (!charge(leafUnits + (heap + builtUnitBytes - 1) / builtUnitBytes))
                return std::nullopt;
            known = m_leaves.insert(index, {*v, size});
        }
        if ((m_leafBudget -= known->size) < 0) {
            m_refusal = Refusal::leaves;
            return std::nullopt;
        }
        return known->value;
    }

    // Whether `count` references of the reference width follow `pos`.
    bool holdsReferences(qsizetype pos, quint64 count) const
    {
        return count <= quint64(m_objectsEnd) && has(pos, count * quint64(m_refWidth));
    }

    // Reference `i` of the list at `pos`, or none when it names no object.
    std::optional<quint64> reference(qsizetype pos, quint64 i) const
    {
        const quint64 ref = bigEndian(m_data + pos + qsizetype(i) * m_refWidth, m_refWidth);
        if (ref >= m_count)
            return std::nullopt;
        return ref;
    }

    // A container's elements are read with the container marked open, so
    // that one holding itself, at any depth, is refused.
    Item nested(quint64 index, int depth)
    {
        if (m_open[size_t(index)])
            return Item::bad();
        m_open[size_t(index)] = true;
        Item item = object(index, depth);
        m_open[size_t(index)] = false;
        return item;
    }

    Item array(uchar marker, qsizetype pos, int depth)
    {
        if (depth >= maxDepth) {
            m_refusal = Refusal::depth;
            return Item::bad();
        }
        const std::optional<quint64> n = length(marker, pos);
        if (!n || !holdsReferences(pos, *n))
            return Item::bad();
        // Counted before anything is built: each element, read or skipped.
        if (!charge(containerUnits + qint64(*n)))
            return Item::bad();
        for (quint64 i = 0; i < *n; ++i)
            if (!reference(pos, i))
                return Item::bad();
        QVariantList list;
        list.reserve(qsizetype(*n));
        for (quint64 i = 0; i < *n; ++i) {
            Item item = nested(*reference(pos, i), depth + 1);
            if (item.outcome == Outcome::malformed)
                return item;
            if (item.outcome == Outcome::value)
                list.append(std::move(item.value));
        }
        return Item::of(QVariant(list));
    }

    Item dictionary(uchar marker, qsizetype pos, int depth)
    {
        if (depth >= maxDepth) {
            m_refusal = Refusal::depth;
            return Item::bad();
        }
        const std::optional<quint64> n = length(marker, pos);
        if (!n || *n > quint64(m_objectsEnd) || !holdsReferences(pos, *n * 2))
            return Item::bad();
        if (!charge(containerUnits + qint64(*n) * (1 + entryUnits)))
            return Item::bad();
        for (quint64 i = 0; i < *n * 2; ++i)
            if (!reference(pos, i))
                return Item::bad();
        QVariantMap map;
        for (quint64 i = 0; i < *n; ++i) {
            const quint64 keyIndex = *reference(pos, i);
            qsizetype keyPos = offsetOf(keyIndex);
            if (keyPos < 0)
                return Item::bad();
            const uchar keyMarker = m_data[keyPos++];
            if ((keyMarker >> 4) != 0x5 && (keyMarker >> 4) != 0x6)
                return Item::bad();
            const std::optional<QVariant> keyValue = leaf(keyIndex, keyMarker, keyPos);
            if (!keyValue)
                return Item::bad();
            const QString key = keyValue->toString();
            Item value = nested(*reference(pos, *n + i), depth + 1);
            if (value.outcome == Outcome::malformed)
                return value;
            if (value.outcome == Outcome::value)
                map.insert(key, std::move(value.value));
        }
        return Item::of(QVariant(map));
    }

    struct Leaf
    {
        QVariant value;
        qint64 size; // bytes it takes in the file
    };

    enum class Refusal { none, built, leaves, depth };

    const uchar *m_data;
    const qsizetype m_size;
    qint64 m_built = 0; // units of builtUnitBytes
    qint64 m_leafBudget;
    Refusal m_refusal = Refusal::none;
    std::vector<bool> m_open; // per object: a container being read
    QHash<quint64, Leaf> m_leaves;
    int m_offsetWidth = 0;
    int m_refWidth = 0;
    qsizetype m_objectsEnd = 0;
    const uchar *m_table = nullptr;
    quint64 m_count = 0;
};

} // namespace

std::optional<QVariant> readBinary(const QByteArray &bytes, QString *failure)
{
    return Reader(bytes).run(failure);
}

std::optional<QVariant> read(const QByteArray &bytes, QString *failure)
{
    if (bytes.startsWith("bplist"))
        return readBinary(bytes, failure);
    return readXml(bytes, failure);
}

} // namespace PlistCoding
