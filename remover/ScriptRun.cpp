#include "ScriptRun.h"

ScriptRun::ScriptRun(QObject *parent) : QObject(parent)
{
    m_process.setStandardInputFile(QProcess::nullDevice());
    m_process.setStandardErrorFile(QProcess::nullDevice());
    m_process.setReadChannel(QProcess::StandardOutput);
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &ScriptRun::readAvailable);
    connect(&m_process, &QProcess::finished, this, &ScriptRun::processEnded);
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            emit startFailed(m_process.errorString());
    });
}

void ScriptRun::start(const QString &program, const QStringList &arguments)
{
    m_process.start(program, arguments, QIODevice::ReadOnly);
}

void ScriptRun::readAvailable()
{
    // A line handler may end the run (and the process) at any line: hand
    // out the lines of this read one by one from a copy.
    const QStringList lines = m_reader.feed(m_process.readAllStandardOutput());
    for (const QString &l : lines)
        emit line(l);
}

void ScriptRun::processEnded()
{
    if (m_ended)
        return;
    m_ended = true;
    // Whatever the script wrote before it exited is judged before its status:
    // a "@@FERTIG teilweise" must never turn into success by exit status 0.
    readAvailable();
    emit ended(m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1);
}

#include "moc_ScriptRun.cpp"
