#pragma once

#include <QString>
#include <QStringList>

// A plain-text log that only grows (the cleanup log, the removal logs): each
// append reaches the file in one write before it returns, so a job cut off
// right after it keeps the line. The folder and the file are made when
// missing; a link put in place of the file is never followed. A log that
// cannot be written costs the job nothing else (append answers false).
// One object per job, used from one thread at a time.
class AppendLog
{
public:
    explicit AppendLog(QString path);
    ~AppendLog();
    AppendLog(const AppendLog &) = delete;
    AppendLog &operator=(const AppendLog &) = delete;

    // Each line ends with a line feed; lines are written as they are given
    // (names in them are escaped by the caller).
    bool append(const QStringList &lines);
    bool append(const QString &line) { return append(QStringList{line}); }

    const QString &path() const { return m_path; }

    // Opens, appends and closes.
    static bool appendTo(const QString &path, const QStringList &lines);

private:
    bool open();

    QString m_path;
    int m_fd = -1;
    bool m_failed = false;
};
