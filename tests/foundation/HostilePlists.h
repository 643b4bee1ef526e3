#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Info.plists that cost a reader far more than their size unless it counts
// what it produces: references to one declared entity (in a string, a key,
// an attribute value), one tag of many distinct attributes, and a binary
// list whose array refers thousands of times to one string or one piece of
// data. Each names a bundle identifier, so that a reader that takes it whole
// gives an application. `size` is roughly the file's size in bytes.
namespace HostilePlists {

inline QStringList names()
{
    return {QStringLiteral("xml: entity references in a string"), QStringLiteral("xml: entity references in a key"),
            QStringLiteral("xml: entity references in an attribute"),
            QStringLiteral("xml: one tag of many distinct attributes"),
            QStringLiteral("binary: one string shared by every entry"),
            QStringLiteral("binary: one piece of data shared by every entry")};
}

inline QByteArray repeated(const QByteArray &unit, qint64 size)
{
    QByteArray out;
    out.reserve(size + unit.size());
    while (out.size() < size)
        out += unit;
    return out;
}

inline QByteArray bigEndian(quint64 v, int width)
{
    QByteArray out;
    for (int i = width - 1; i >= 0; --i)
        out += char((v >> (8 * i)) & 0xff);
    return out;
}

// A marker with its length: in the low nibble, or as an integer after it.
inline QByteArray marker(int kind, quint64 length)
{
    if (length < 15)
        return QByteArray(1, char((kind << 4) | int(length)));
    return QByteArray(1, char((kind << 4) | 0xf)) + char(0x13) + bigEndian(length, 8);
}

// {CFBundleIdentifier: com.example.x, Notes: [shared[0] × count]}: the array
// refers `count` times to the first of the `shared` objects, which are
// objects 5 onwards and may refer to each other.
inline QByteArray sharedObject(const QList<QByteArray> &shared, qint64 count)
{
    const int refWidth = 1;
    QList<QByteArray> objects;
    objects << marker(0xd, 2) + char(1) + char(2) + char(3) + char(4);
    objects << marker(5, 18) + "CFBundleIdentifier";
    objects << marker(5, 5) + "Notes";
    objects << marker(5, 13) + "com.example.x";
    QByteArray array = marker(0xa, quint64(count));
    array += QByteArray(count * refWidth, char(5));
    objects << array;
    objects << shared;
    QByteArray out("bplist00");
    QList<quint64> offsets;
    for (const QByteArray &o : objects) {
        offsets << quint64(out.size());
        out += o;
    }
    const quint64 table = quint64(out.size());
    for (const quint64 off : offsets)
        out += bigEndian(off, 4);
    out += QByteArray(6, '\0');
    out += char(4);
    out += char(refWidth);
    out += bigEndian(quint64(objects.size()), 8) + bigEndian(0, 8) + bigEndian(table, 8);
    return out;
}

// The same with a string (kind 5) or data (kind 4) of `leafSize` bytes held once.
inline QByteArray sharedLeaves(int kind, qint64 leafSize, qint64 count)
{
    return sharedObject({marker(kind, quint64(leafSize)) + QByteArray(leafSize, 'n')}, count);
}

inline QByteArray make(const QString &name, qint64 size)
{
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist [<!ENTITY e \""
        + QByteArray(4000, 'e') + "\">]>\n";
    const QByteArray id = "<key>CFBundleIdentifier</key><string>com.example.x</string>";
    if (name == u"xml: entity references in a string")
        return head + "<plist version=\"1.0\"><dict>" + id + "<key>Notes</key><string>" + repeated("&e;", size)
            + "</string></dict></plist>\n";
    if (name == u"xml: entity references in a key")
        return head + "<plist version=\"1.0\"><dict>" + id + "<key>" + repeated("&e;", size)
            + "</key><string>x</string></dict></plist>\n";
    if (name == u"xml: entity references in an attribute")
        return head + "<plist version=\"" + repeated("&e;", size) + "\"><dict>" + id + "</dict></plist>\n";
    if (name == u"xml: one tag of many distinct attributes") {
        QByteArray tag = "<dict";
        tag.reserve(size + 32);
        for (qint64 i = 0; tag.size() < size; ++i)
            tag += " a" + QByteArray::number(i) + "=\"\"";
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + tag + ">" + id
            + "</dict></plist>\n";
    }
    // The leaf is a fifth of the file's size, the references the rest.
    if (name == u"binary: one string shared by every entry")
        return sharedLeaves(5, size / 5, size * 4 / 5);
    if (name == u"binary: one piece of data shared by every entry")
        return sharedLeaves(4, size / 5, size * 4 / 5);
    return {};
}

} // namespace HostilePlists
