#pragma once

// The declared encodings a reader must read as Qt's XML reader does, each
// with a text holding a character that encoding allows; the padding (of an
// entry before) moves the text across a piece of 64 KiB where it is -1, the
// declaration's padding (blanks before its encoding) moves the encoding past
// the first kilobyte or a piece. Where `bytes` holds bytes, they stand for
// the text: no text of the encoding, which the bare reader refuses, and so
// must the reader.

#include <QByteArray>
#include <QString>
#include <QTest>

namespace EncodingRows {

inline void add(const char *textColumn)
{
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<QString>(textColumn);
    QTest::addColumn<int>("padding");
    QTest::addColumn<int>("declarationPadding");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("UTF-8") << QByteArray("UTF-8") << QStringLiteral("Grüße „2.0“") << 0 << 0 << QByteArray();
    QTest::newRow("ISO-8859-1") << QByteArray("ISO-8859-1") << QStringLiteral("Grüße") << 0 << 0 << QByteArray();
    QTest::newRow("US-ASCII") << QByteArray("US-ASCII") << QStringLiteral("Version 2.0") << 0 << 0 << QByteArray();
    QTest::newRow("ascii") << QByteArray("ascii") << QStringLiteral("Version 2.0") << 0 << 0 << QByteArray();
    QTest::newRow("windows-1252") << QByteArray("windows-1252") << QStringLiteral("Café 2.0 – „neu“") << 0 << 0
                                  << QByteArray();
    QTest::newRow("ISO-8859-15") << QByteArray("ISO-8859-15") << QStringLiteral("Preis: 5 €") << 0 << 0 << QByteArray();
    QTest::newRow("Shift_JIS") << QByteArray("Shift_JIS") << QStringLiteral("バージョン 2.0") << 0 << 0 << QByteArray();
    // A character of two bytes whose halves fall into two pieces.
    QTest::newRow("Shift_JIS, a character across pieces")
        << QByteArray("Shift_JIS") << QStringLiteral("バージョン 2.0") << -1 << 0 << QByteArray();
    // The whole declaration names the encoding, however long it is.
    QTest::newRow("ISO-8859-1, declared past the first kilobyte")
        << QByteArray("ISO-8859-1") << QStringLiteral("Grüße") << 0 << 2000 << QByteArray();
    QTest::newRow("windows-1252, declared past the first piece")
        << QByteArray("windows-1252") << QStringLiteral("Café 2.0 – „neu“") << 0 << 70000 << QByteArray();
    // Bytes that are no UTF-8 are no text, and no U+FFFD either.
    QTest::newRow("UTF-8, a Latin-1 byte") << QByteArray("UTF-8") << QString() << 0 << 0 << QByteArray("Gr\xFC\xDF" "e");
    QTest::newRow("UTF-8, an overlong sequence") << QByteArray("UTF-8") << QString() << 0 << 0 << QByteArray("a\xC0\xAE");
    QTest::newRow("UTF-8, a surrogate") << QByteArray("UTF-8") << QString() << 0 << 0 << QByteArray("a\xED\xA0\x80");
    QTest::newRow("UTF-8, a sequence cut short") << QByteArray("UTF-8") << QString() << 0 << 0 << QByteArray("a\xE2\x82" "b");
}

// The document `doc` (holding the text as `placeholder`) in `encoding`, with
// `bytes` in place of the text where the row has them; empty when the
// encoding cannot write the text.
inline QByteArray encode(const QByteArray &encoding, const QString &doc, const QString &placeholder,
                         const QString &text, const QByteArray &bytes)
{
    QStringEncoder encoder(encoding.constData());
    if (bytes.isEmpty()) {
        const QByteArray out = encoder(QString(doc).replace(placeholder, text));
        return encoder.hasError() ? QByteArray() : out;
    }
    QByteArray out = encoder(doc);
    return encoder.hasError() ? QByteArray() : out.replace(placeholder.toLatin1(), bytes);
}

} // namespace EncodingRows
