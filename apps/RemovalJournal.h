#pragma once

#include "AppRecords.h"
#include "RemovalReport.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

// The record of one removal of one copy of an app, written before each of its
// steps: what it is about to move where, or delete. A removal cut off part-way
// (the app killed, the power gone) is read back from it at the next start,
// its undo still works, and what it deleted has its log line. One file per
// copy in ~/Library/Application Support/Quorvel/Entfernen, one JSON object a
// line; it stays until the user finishes the removal or undoes all of it.
//
// A journal being written is locked (flock); a reader skips it, so a removal
// still running is never settled under its feet. Any thread.
class RemovalJournal
{
public:
    // What a step is about: the chosen leftover of that index, or an emptied
    // parent folder (index -1).
    struct Subject
    {
        int index = -1;
        QString folder;
    };

    // Starts the record of a new removal, in place of an earlier one of this
    // copy. None (and `error` says why) when it cannot be written: then
    // nothing may be removed.
    static std::unique_ptr<RemovalJournal> begin(const InstalledApp &app, RemovalMode mode,
                                                 const QList<Leftover> &chosen, const QDateTime &at, QString *error);
    ~RemovalJournal();

    // Each is written before its step; false when it could not be, and then
    // the step must not happen.
    bool trash(const Subject &s, const QString &target, const std::optional<Trash::Identity> &identity);
    bool aside(const Subject &s, const QString &aside, const Trash::Identity &identity);
    bool erase(const Subject &s, const Trash::Identity &identity);
    bool folder(const QString &folder, bool withRights);
    struct Privileged
    {
        Subject subject;
        QString target; // empty in permanent mode and for receipts
        std::optional<Trash::Identity> identity;
    };
    bool privileged(const QList<Privileged> &steps);
    // The finished report, before its log block; then the mark that the log
    // block is written.
    bool result(const RemovalReport &report);
    bool logged();

    static QString folderPath();
    static QString pathFor(const InstalledApp &app);

    // A journal read back. `report` is the last result written, if any.
    struct Record
    {
        QString path;
        InstalledApp app;
        RemovalMode mode = RemovalMode::trash;
        QDateTime at;
        QList<Leftover> chosen;
        QList<QJsonObject> steps;
        std::optional<RemovalReport> report;
        bool logged = false;
    };
    // Every journal on disk that no removal is writing now. Each one comes
    // locked: the caller may append (appendTo) until it drops the handle.
    struct Held
    {
        Record record;
        int fd = -1;
        ~Held();
        Held() = default;
        Held(const Held &) = delete;
        Held &operator=(const Held &) = delete;
    };
    static QList<std::shared_ptr<Held>> readAll();
    // The one of this copy, locked; none when there is none or it is busy.
    static std::shared_ptr<Held> read(const InstalledApp &app);
    static bool appendTo(Held &held, const QJsonObject &line);
    static QJsonObject resultLine(const RemovalReport &report);
    static QJsonObject loggedLine();
    // The journal goes: finished, or nothing left to undo.
    static void remove(const QString &path);

private:
    RemovalJournal(int fd, QString path) : m_fd(fd), m_path(std::move(path)) {}
    bool append(const QJsonObject &line);

    int m_fd = -1;
    QString m_path;
};
