#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

// A child that writes one line when it is ready (Xvfb's display number, the
// bus address); ended with the benchmark.
struct BenchServer
{
    QProcess process;
    QByteArray line;

    bool start(const QString &program, const QStringList &args, qint64 readyWithinMs = 60000)
    {
        process.start(program, args);
        if (!process.waitForStarted(10000))
            return false;
        QElapsedTimer timer;
        timer.start();
        while (!process.canReadLine() && process.state() == QProcess::Running && timer.elapsed() < readyWithinMs)
            process.waitForReadyRead(100);
        line = process.readLine().trimmed();
        return !line.isEmpty();
    }
    ~BenchServer()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(10000))
            process.kill();
        process.waitForFinished(10000);
    }
};
