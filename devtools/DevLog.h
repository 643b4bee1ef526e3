#pragma once

#include <QDateTime>
#include <QString>

// The developer tools' own log, "Mavrix.log" beside the app's other logs. One
// line per call, only ever appended; never fails towards its caller. GUI thread.
namespace DevLog {

QString file();
// "devLogging": a stored boolean decides; missing or another type counts as on.
bool isOn();
// Appends "[<date, time>] <text>\n" when the log is on.
void write(const QString &text, const QDateTime &at = QDateTime::currentDateTime());
void clear();
// The stamp between the brackets, e.g. "15.12.2026, 03:39:53".
QString stamp(const QDateTime &at);

} // namespace DevLog
