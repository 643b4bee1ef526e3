#pragma once

#include "LineReader.h"

#include <QObject>
#include <QProcess>

// One run of the removal script, read on the thread it lives on (the GUI
// thread): standard output in lines, standard error to the null device, no
// input. The end is reported only after every line the script wrote before
// it exited has been handed out; a process it left behind that still holds
// the pipe does not delay the end.
class ScriptRun : public QObject
{
    Q_OBJECT

public:
    explicit ScriptRun(QObject *parent = nullptr);

    // Starts `program`; `startFailed` follows at once when it cannot start.
    void start(const QString &program, const QStringList &arguments);

signals:
    void line(const QString &line);
    void startFailed(const QString &error);
    // `exitStatus` is non-zero also for a script ended by a signal.
    void ended(int exitStatus);

private:
    void readAvailable();
    void processEnded();

    QProcess m_process;
    LineReader m_reader;
    bool m_ended = false;
};
