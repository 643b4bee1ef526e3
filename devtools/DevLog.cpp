#include "DevLog.h"

#include "Defaults.h"
#include "Paths.h"

#include <QDir>
#include <QFile>
#include <QLocale>

namespace DevLog {

QString file() { return Paths::appLogs() + QStringLiteral("/Mavrix.log"); }

bool isOn()
{
    const QVariant v = Defaults::shared().value(QStringLiteral("devLogging"));
    return v.typeId() == QMetaType::Bool ? v.toBool() : true;
}

QString stamp(const QDateTime &at)
{
    const QLocale locale;
    QString date = locale.dateFormat(QLocale::ShortFormat);
    // Short formats often carry a two-digit year; the log keeps all four.
    if (!date.contains(QLatin1String("yyyy")))
        date.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return locale.toString(at.date(), date) + QStringLiteral(", ")
        + locale.toString(at.time(), QStringLiteral("HH:mm:ss"));
}

void write(const QString &text, const QDateTime &at)
{
    if (!isOn())
        return;
    QDir().mkpath(Paths::appLogs());
    // Append and create only: a failed open must never rewrite earlier lines.
    QFile f(file());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    f.write(QStringLiteral("[%1] %2\n").arg(stamp(at), text).toUtf8());
}

void clear() { QFile::remove(file()); }

} // namespace DevLog
