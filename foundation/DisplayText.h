#pragma once

#include <QString>
#include <QStringList>

// Names and paths from disk or tools, made safe to show or log on one line:
// control characters, line breaks and the marks that turn text direction
// appear as escapes ("\n", "\t", "\x1B", "\u202E") instead of acting. Only for
// display and logs; actions and the pasteboard keep the exact text.
namespace DisplayText {
QString oneLine(const QString &text);
// The same, but line breaks ("\n") stay: a message of several lines.
QString multiLine(const QString &text);
// Fills the placeholders %1 … %9 of a translated sentence with `values` in
// one pass, as QString::arg does (a "%2" inside a value stays as it is). A
// value that ends in a full stop ("20 Min.", "ca.") right before the
// sentence's own full stop ends the sentence with its own: "läuft seit
// 20 Min. Das …", never "20 Min.. Das …".
QString sentence(const QString &pattern, const QStringList &values);
} // namespace DisplayText
