#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>

#include <cstring>

// A field of this process's /proc/self/status in kB ("VmRSS:", "VmHWM:"),
// -1 when it cannot be read.
inline qint64 statusKb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// A memory test's reading taken in a child: this test program run again with
// "--read <row>", which reads the row's body, prints one line
// "result=<what came of it> grew_kb=<peak growth> [size_kb=<n>] failure=<reason>"
// and ends. A child keeps one row's peak apart from every other's.
struct ChildReading
{
    bool ok = false;  // the child ended normally with a line of that form
    QString output;   // what it printed, for the failure message
    QString result;
    qint64 grewBytes = 0;
    QString failure;

    static ChildReading of(const QString &row)
    {
        ChildReading r;
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--read"), row});
        if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
            r.output = QStringLiteral("the child ended with status %1: ").arg(child.exitCode())
                + QString::fromUtf8(child.readAllStandardOutput());
            return r;
        }
        r.output = QString::fromUtf8(child.readAllStandardOutput());
        const auto m = QRegularExpression(
                           QStringLiteral("result=(\\S+) grew_kb=(-?[0-9]+)(?: size_kb=[0-9]+)? failure=(.*)\n"))
                           .match(r.output);
        if (!m.hasMatch())
            return r;
        r.ok = true;
        r.result = m.captured(1);
        r.grewBytes = m.captured(2).toLongLong() * 1024;
        r.failure = m.captured(3);
        return r;
    }
};
