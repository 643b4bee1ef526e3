#pragma once

// The declared encodings a reader must read as Qt's XML reader does, each
// with a text holding a character that encoding allows; the padding (of an
// entry before) moves the text across a piece of 64 KiB where it is -1.

#include <QByteArray>
#include <QString>
#include <QTest>

namespace EncodingRows {

inline void add(const char *textColumn)
{
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<QString>(textColumn);
    QTest::addColumn<int>("padding");
    QTest::newRow("UTF-8") << QByteArray("UTF-8") << QStringLiteral("Grüße „2.0“") << 0;
    QTest::newRow("ISO-8859-1") << QByteArray("ISO-8859-1") << QStringLiteral("Grüße") << 0;
    QTest::newRow("US-ASCII") << QByteArray("US-ASCII") << QStringLiteral("Version 2.0") << 0;
    QTest::newRow("ascii") << QByteArray("ascii") << QStringLiteral("Version 2.0") << 0;
    QTest::newRow("windows-1252") << QByteArray("windows-1252") << QStringLiteral("Café 2.0 – „neu“") << 0;
    QTest::newRow("ISO-8859-15") << QByteArray("ISO-8859-15") << QStringLiteral("Preis: 5 €") << 0;
    QTest::newRow("Shift_JIS") << QByteArray("Shift_JIS") << QStringLiteral("バージョン 2.0") << 0;
    // A character of two bytes whose halves fall into two pieces.
    QTest::newRow("Shift_JIS, a character across pieces") << QByteArray("Shift_JIS") << QStringLiteral("バージョン 2.0") << -1;
}

} // namespace EncodingRows
