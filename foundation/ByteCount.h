#pragma once

#include <QLocale>
#include <QString>

// A byte count in file style, decimal units (10^9 bytes per GB), in the
// interface language's number format: "0 Byte", "12 KB", "1,5 MB", "1,23 GB";
// an English locale counts bytes in words: "Zero KB", "1 byte", "512 bytes".
// Kilobytes whole, megabytes with one decimal, larger units with two,
// trailing zeros dropped; 999 999 bytes read "1 MB", never "1000 KB".
// Negative counts keep their sign; callers that show a size clamp first.
namespace ByteCount {

QString fileStyle(qint64 bytes, const QLocale &locale = QLocale());

} // namespace ByteCount
