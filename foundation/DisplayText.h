#pragma once

#include <QString>

// Names and paths from disk or tools, made safe to show or log on one line:
// control characters, line breaks and the marks that turn text direction
// appear as escapes ("\n", "\t", "\x1B", "\u202E") instead of acting. Only for
// display and logs; actions and the pasteboard keep the exact text.
namespace DisplayText {
QString oneLine(const QString &text);
// The same, but line breaks ("\n") stay: a message of several lines.
QString multiLine(const QString &text);
} // namespace DisplayText
