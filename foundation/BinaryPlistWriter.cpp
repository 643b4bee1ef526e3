// Writer of the binary property-list form, and the date conversion both forms
// share. Dates are seconds since 2001 as a 64-bit float, so any year a
// QDateTime holds survives to the millisecond.
#include "PlistCoding.h"

#include <QDateTime>
#include <QHash>
#include <QVariantList>
#include <QVariantMap>

#include <cmath>
#include <cstring>
#include <vector>

namespace PlistCoding {

namespace {

// About 250,000 years either way: every millisecond in it is an exact double.
constexpr double maxPlistSeconds = 8.0e12;

struct Node
{
    QVariant value;            // a leaf, or the container itself
    std::vector<quint64> refs; // containers: children (dictionaries: keys, then values)
};

void appendBigEndian(QByteArray &out, quint64 v, int width)
{
    for (int i = width - 1; i >= 0; --i)
        out.append(char((v >> (8 * i)) & 0xff));
}

int widthFor(quint64 largest)
{
    if (largest <= 0xff)
        return 1;
    if (largest <= 0xffff)
        return 2;
    if (largest <= 0xffffffffull)
        return 4;
    return 8;
}

void appendInteger(QByteArray &out, qint64 v)
{
    // Negative numbers take all eight bytes (two's complement), as on the Mac.
    const int width = v < 0 ? 8 : widthFor(quint64(v));
    const int exponent = width == 1 ? 0 : width == 2 ? 1 : width == 4 ? 2 : 3;
    out.append(char(0x10 | exponent));
    appendBigEndian(out, quint64(v), width);
}

void appendMarker(QByteArray &out, int kind, quint64 length)
{
    if (length < 15) {
        out.append(char((kind << 4) | int(length)));
        return;
    }
    out.append(char((kind << 4) | 0x0f));
    appendInteger(out, qint64(length));
}

void appendDouble(QByteArray &out, double d)
{
    quint64 bits;
    std::memcpy(&bits, &d, sizeof bits);
    appendBigEndian(out, bits, 8);
}

void appendString(QByteArray &out, const QString &s)
{
    bool ascii = true;
    for (const QChar c : s) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) {
        appendMarker(out, 0x5, quint64(s.size()));
        out.append(s.toLatin1());
        return;
    }
    appendMarker(out, 0x6, quint64(s.size()));
    for (const QChar c : s)
        appendBigEndian(out, c.unicode(), 2);
}

void appendObject(QByteArray &out, const Node &node, int refWidth);

// Each distinct value becomes one object, however often the tree holds it:
// equal strings, numbers, data and dates, and containers of the same
// objects in the same order, are shared as the form allows. What the reader
// counts once per object (the texts and data it decodes) is then counted
// once here too, so a list it read comes back no larger than it was.
class Flattener
{
public:
    // Adds `v` and everything inside it and returns its index; nullopt for a
    // value the form has no place for. Children come before their parents.
    std::optional<quint64> add(const QVariant &v)
    {
        switch (v.typeId()) {
        case QMetaType::QVariantList: {
            const QVariantList list = v.toList();
            std::vector<quint64> refs;
            refs.reserve(size_t(list.size()));
            for (const QVariant &item : list) {
                const auto child = add(item);
                if (!child)
                    return std::nullopt;
                refs.push_back(*child);
            }
            return shared(v, std::move(refs));
        }
        case QMetaType::QVariantMap: {
            const QVariantMap map = v.toMap();
            std::vector<quint64> keys;
            std::vector<quint64> values;
            keys.reserve(size_t(map.size()) * 2);
            values.reserve(size_t(map.size()));
            for (auto it = map.cbegin(); it != map.cend(); ++it) {
                keys.push_back(*add(QVariant(it.key())));
                const auto child = add(it.value());
                if (!child)
                    return std::nullopt;
                values.push_back(*child);
            }
            keys.insert(keys.end(), values.begin(), values.end());
            return shared(v, std::move(keys));
        }
        case QMetaType::Bool:
        case QMetaType::LongLong:
        case QMetaType::Double:
        case QMetaType::QString:
        case QMetaType::QByteArray:
            break;
        case QMetaType::QDateTime:
            // Only what the readers take back.
            if (!v.toDateTime().isValid() || !dateFromPlistSeconds(plistSecondsFromDate(v.toDateTime())))
                return std::nullopt;
            break;
        default:
            return std::nullopt;
        }
        return shared(v, {});
    }

    std::vector<Node> &nodes() { return m_nodes; }

private:
    // The index of the object `v` with `refs`, added unless an equal one is
    // there: told apart by its own bytes, references at full width.
    quint64 shared(const QVariant &v, std::vector<quint64> refs)
    {
        Node node{v, std::move(refs)};
        QByteArray key;
        appendObject(key, node, 8);
        if (const auto known = m_index.constFind(key); known != m_index.cend())
            return *known;
        const quint64 index = m_nodes.size();
        m_index.insert(key, index);
        m_nodes.push_back(std::move(node));
        return index;
    }

    std::vector<Node> m_nodes;
    QHash<QByteArray, quint64> m_index;
};

void appendObject(QByteArray &out, const Node &node, int refWidth)
{
    const QVariant &v = node.value;
    switch (v.typeId()) {
    case QMetaType::Bool:
        out.append(char(v.toBool() ? 0x09 : 0x08));
        return;
    case QMetaType::LongLong:
        appendInteger(out, v.toLongLong());
        return;
    case QMetaType::Double:
        out.append(char(0x23));
        appendDouble(out, v.toDouble());
        return;
    case QMetaType::QDateTime:
        out.append(char(0x33));
        appendDouble(out, plistSecondsFromDate(v.toDateTime()));
        return;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        appendMarker(out, 0x4, quint64(b.size()));
        out.append(b);
        return;
    }
    case QMetaType::QString:
        appendString(out, v.toString());
        return;
    case QMetaType::QVariantList:
        appendMarker(out, 0xa, node.refs.size());
        break;
    case QMetaType::QVariantMap:
        appendMarker(out, 0xd, node.refs.size() / 2);
        break;
    default:
        return;
    }
    for (const quint64 ref : node.refs)
        appendBigEndian(out, ref, refWidth);
}

} // namespace

std::optional<QDateTime> dateFromPlistSeconds(double seconds)
{
    if (!std::isfinite(seconds) || std::fabs(seconds) > maxPlistSeconds)
        return std::nullopt;
    const qint64 ms = std::llround(seconds * 1000.0) + epochOffsetSeconds * 1000;
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

double plistSecondsFromDate(const QDateTime &date)
{
    return double(date.toMSecsSinceEpoch() - epochOffsetSeconds * 1000) / 1000.0;
}

QByteArray writeBinary(const QVariant &root)
{
    Flattener flat;
    if (!flat.add(root))
        return {};
    std::vector<Node> &nodes = flat.nodes();
    const int refWidth = widthFor(nodes.size());

    // Written last to first, so that the root, added last, is the first
    // object, as the Mac writes it.
    const quint64 last = nodes.size() - 1;
    QByteArray out("bplist00");
    std::vector<quint64> offsets;
    offsets.reserve(nodes.size());
    for (auto node = nodes.rbegin(); node != nodes.rend(); ++node) {
        for (quint64 &ref : node->refs)
            ref = last - ref;
        offsets.push_back(quint64(out.size()));
        appendObject(out, *node, refWidth);
    }
    const quint64 tableOffset = quint64(out.size());
    const int offsetWidth = widthFor(tableOffset);
    for (const quint64 off : offsets)
        appendBigEndian(out, off, offsetWidth);

    out.append(QByteArray(6, '\0')); // unused, sort version
    out.append(char(offsetWidth));
    out.append(char(refWidth));
    appendBigEndian(out, nodes.size(), 8);
    appendBigEndian(out, 0, 8); // the root is the first object
    appendBigEndian(out, tableOffset, 8);
    return out;
}

} // namespace PlistCoding
