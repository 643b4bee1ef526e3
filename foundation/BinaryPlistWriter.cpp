// Writer of the binary property-list form, and the date conversion both forms
// share. Dates are seconds since 2001 as a 64-bit float, so any year a
// QDateTime holds survives to the millisecond.
#include "PlistCoding.h"

#include <QDateTime>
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

class Flattener
{
public:
    // Adds `v` and everything inside it and returns its index; nullopt for a
    // value the form has no place for.
    std::optional<quint64> add(const QVariant &v)
    {
        const quint64 index = m_nodes.size();
        m_nodes.push_back(Node{v, {}});
        switch (v.typeId()) {
        case QMetaType::QVariantList: {
            const QVariantList list = v.toList();
            std::vector<quint64> refs;
            for (const QVariant &item : list) {
                const auto child = add(item);
                if (!child)
                    return std::nullopt;
                refs.push_back(*child);
            }
            m_nodes[index].refs = std::move(refs);
            break;
        }
        case QMetaType::QVariantMap: {
            const QVariantMap map = v.toMap();
            std::vector<quint64> keys;
            std::vector<quint64> values;
            for (auto it = map.cbegin(); it != map.cend(); ++it) {
                keys.push_back(m_nodes.size());
                m_nodes.push_back(Node{QVariant(it.key()), {}});
                const auto child = add(it.value());
                if (!child)
                    return std::nullopt;
                values.push_back(*child);
            }
            keys.insert(keys.end(), values.begin(), values.end());
            m_nodes[index].refs = std::move(keys);
            break;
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
        return index;
    }

    std::vector<Node> &nodes() { return m_nodes; }

private:
    std::vector<Node> m_nodes;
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

    QByteArray out("bplist00");
    std::vector<quint64> offsets;
    offsets.reserve(nodes.size());
    for (const Node &node : nodes) {
        offsets.push_back(quint64(out.size()));
        appendObject(out, node, refWidth);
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
