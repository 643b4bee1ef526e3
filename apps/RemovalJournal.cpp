/*
 * Keeps a removal's journal as a file of JSON lines: a "begin" line with the app and the chosen
 * items, one line for each step about to happen, then "result" and "logged". begin() makes the
 * file and the object appends to it through one locked descriptor, in that order. After a cut-off,
 * readAll() or read() parses the file into a Record inside a Held, which carries the lock and lets
 * the caller append the closing lines. The lock lives as long as the descriptor, so ownership of
 * the descriptor decides who may write.
 */
#include "RemovalJournal.h"

#include "FileStep.h"
#include "Paths.h"
#include "RemovalCoding.h"
#include "Remover.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// readAll() finds journals by this ending. The ".neu" that begin() adds comes after it, so an
// unfinished file does not match "*.journal".
const QLatin1String kSuffix(".journal");

QJsonObject subjectLine(const char *type, const RemovalJournal::Subject &s)
{
    QJsonObject line{{"type", QLatin1String(type)}};
    // Only one of the two keys is written. Recovery reads a missing index as -1 and then takes the
    // folder, so an index of 0 must be written like any other.
    if (s.index >= 0)
        line.insert(QStringLiteral("index"), s.index);
    else
        line.insert(QStringLiteral("folder"), s.folder);
    return line;
}

// Writes all of `bytes` at the end; a kill part-way leaves a cut last line,
// which the reader skips.
bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        // A signal before any byte was written only means trying again. A short write goes on
        // where it stopped: with 60 of 100 bytes done, the next call starts at byte 60.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

bool appendLine(int fd, const QString &path, const QJsonObject &line)
{
    FileStep::before("journal", path);
    // Compact JSON holds no raw line feed, since one inside a string is escaped. So the one added
    // here always marks the end of a record.
    return writeAll(fd, QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
}

std::optional<RemovalJournal::Record> parse(const QString &path, const QByteArray &bytes)
{
    RemovalJournal::Record r;
    r.path = path;
    const QList<QByteArray> lines = bytes.split('\n');
    // The last piece has no line feed after it: cut short, or empty.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        // Damaged JSON gives an empty object and so an empty type. Such a line is skipped further
        // down, unless it is the first, which refuses the journal.
        const QJsonObject line = QJsonDocument::fromJson(lines.at(i)).object();
        const QString type = line.value(QLatin1String("type")).toString();
        if (i == 0) {
            // Without a readable "begin" line, the indexes in the steps would refer to nothing.
            if (type != QLatin1String("begin"))
                return std::nullopt;
            const auto app = RemovalCoding::decodeApp(line.value(QLatin1String("app")).toObject());
            if (!app)
                return std::nullopt;
            r.app = *app;
            // The "begin" line uses its own two words, set in begin(), and not the enum's key
            // names. Anything but "permanent" reads as trash.
            r.mode = line.value(QLatin1String("mode")).toString() == QLatin1String("permanent") ? RemovalMode::permanent
                                                                                                   : RemovalMode::trash;
            r.at = QDateTime::fromString(line.value(QLatin1String("at")).toString(), Qt::ISODate);
            for (const QJsonValue &v : line.value(QLatin1String("chosen")).toArray()) {
                const auto l = RemovalCoding::decodeLeftover(v.toObject());
                // Dropping one item would shift all later ones, and a step with index 3 would then
                // point at the wrong leftover.
                if (!l)
                    return std::nullopt;
                r.chosen << *l;
            }
            continue;
        }
        if (type == QLatin1String("result")) {
            if (const auto report = RemovalCoding::decodeReport(line.value(QLatin1String("report")).toObject())) {
                r.report = report;
                // A later result replaces the earlier one and needs its own mark: result, logged,
                // result ends as not logged.
                r.logged = false;
            }
        } else if (type == QLatin1String("logged")) {
            // The mark counts only after a readable result, so a log block is not taken as written
            // for a report that is missing.
            r.logged = r.report.has_value();
        } else if (!type.isEmpty()) {
            // Steps are kept raw and in file order; recovery interprets them.
            r.steps << line;
        }
    }
    // Text without a line feed splits into one piece, so not even the first line was completed.
    if (lines.size() < 2)
        return std::nullopt;
    return r;
}

std::shared_ptr<RemovalJournal::Held> openHeld(const QString &path)
{
    // Opened for writing as well, because the caller may append through appendTo(). O_APPEND sends
    // those writes to the end wherever reading left the position, and O_NOFOLLOW refuses a
    // symbolic link in the journal's place.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return nullptr;
    // From here the Held owns the descriptor, so each early return below closes it and gives up
    // the lock.
    auto held = std::make_shared<RemovalJournal::Held>();
    held->fd = fd;
    struct stat st{};
    // Busy: a removal is writing it.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return nullptr;
    QFile f;
    // QFile only borrows the descriptor. If it closed it, the lock would be gone while the caller
    // still relies on it.
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return nullptr;
    f.seek(0);
    const auto record = parse(path, f.readAll());
    if (!record)
        return nullptr;
    held->record = *record;
    return held;
}

} // namespace

RemovalJournal::Held::~Held()
{
    if (fd >= 0)
        ::close(fd);
}

QString RemovalJournal::folderPath() { return Paths::appSupport() + QStringLiteral("/Entfernen"); }

// begin(), read() and closeRemoval() all find the file through this name, so it must come out the
// same each time. The path is cleaned first: "/Applications/A.app/" and "/Applications/A.app" give
// one hash.
QString RemovalJournal::pathFor(const InstalledApp &app)
{
    // Per copy: two copies of one app each keep their own record.
    const QByteArray hash = QCryptographicHash::hash(QDir::cleanPath(app.url).toUtf8(), QCryptographicHash::Sha1).toHex();
    return folderPath() + QLatin1Char('/') + Remover::safeFileName(app.bundleID) + QLatin1Char('-')
           + QString::fromLatin1(hash.left(12)) + kSuffix;
}

std::unique_ptr<RemovalJournal> RemovalJournal::begin(const InstalledApp &app, RemovalMode mode,
                                                      const QList<Leftover> &chosen, const QDateTime &at,
                                                      QString *error)
{
    const QString path = pathFor(app);
    const QString fresh = path + QStringLiteral(".neu");
    // Shared way out for each failure: logs the system error, fills the user's message and returns
    // null. `error` is written without a check, so callers must pass a valid pointer.
    auto fail = [&](int code) -> std::unique_ptr<RemovalJournal> {
        qWarning("Remover: cannot write %s: %s", qUtf8Printable(Paths::macPath(path)), std::strerror(code));
        *error = QCoreApplication::translate("Remover", "Es wurde nichts entfernt: Quorvel kann nicht festhalten, was "
                                                        "es entfernt („%1“ lässt sich nicht schreiben).")
                     .arg(Paths::macPath(folderPath()));
        return nullptr;
    };
    if (!QDir().mkpath(folderPath()))
        return fail(errno);
    QJsonArray items;
    for (const Leftover &l : chosen)
        items << RemovalCoding::encode(l);
    const QJsonObject line{{"type", "begin"},
                           {"app", RemovalCoding::encode(app)},
                           {"mode", mode == RemovalMode::permanent ? "permanent" : "trash"},
                           {"at", at.toUTC().toString(Qt::ISODate)},
                           {"chosen", items}};
    // Made beside its place and renamed over it: the old record stays whole
    // until the new one is.
    const QByteArray freshName = QFile::encodeName(fresh);
    ::unlink(freshName.constData());
    // The lock taken next belongs to the open file, not to its name. It therefore survives the
    // rename and lasts until the journal object closes the descriptor.
    const int fd = ::open(freshName.constData(), O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return fail(errno);
    ::flock(fd, LOCK_EX);
    if (!appendLine(fd, fresh, line)) {
        // Saved first, because close() and unlink() may overwrite errno before fail() reports it.
        const int code = errno;
        ::close(fd);
        ::unlink(freshName.constData());
        return fail(code);
    }
    FileStep::before("rename", path);
    if (::rename(freshName.constData(), QFile::encodeName(path).constData()) != 0) {
        const int code = errno;
        ::close(fd);
        ::unlink(freshName.constData());
        return fail(code);
    }
    // The descriptor now belongs to the object, still open and locked for the step lines.
    return std::unique_ptr<RemovalJournal>(new RemovalJournal(fd, path));
}

RemovalJournal::~RemovalJournal()
{
    // Closing releases the lock but leaves the file, so readAll() can pick it up from now on.
    if (m_fd >= 0)
        ::close(m_fd);
}

bool RemovalJournal::append(const QJsonObject &line) { return appendLine(m_fd, m_path, line); }

// With an identity, recovery counts the move as done only if that very file lies at `target`;
// without one, it is enough that something exists there.
bool RemovalJournal::trash(const Subject &s, const QString &target, const std::optional<Trash::Identity> &identity)
{
    QJsonObject line = subjectLine("trash", s);
    line.insert(QStringLiteral("target"), target);
    if (identity)
        line.insert(QStringLiteral("identity"), RemovalCoding::encode(*identity));
    return append(line);
}

// Recovery needs both the new name and the identity: it deletes what lies at `aside` only when
// device and inode match.
bool RemovalJournal::aside(const Subject &s, const QString &aside, const Trash::Identity &identity)
{
    QJsonObject line = subjectLine("aside", s);
    line.insert(QStringLiteral("aside"), aside);
    line.insert(QStringLiteral("identity"), RemovalCoding::encode(identity));
    return append(line);
}

bool RemovalJournal::erase(const Subject &s, const Trash::Identity &identity)
{
    // Has no target, so recovery judges it by the original path being gone, or for a receipt by
    // the package being forgotten.
    QJsonObject line = subjectLine("delete", s);
    line.insert(QStringLiteral("identity"), RemovalCoding::encode(identity));
    return append(line);
}

bool RemovalJournal::folder(const QString &folder, bool withRights)
{
    // Shares the "delete" type with erase(); the index of -1 makes subjectLine write the folder's
    // path.
    QJsonObject line = subjectLine("delete", Subject{-1, folder});
    line.insert(QStringLiteral("withRights"), withRights);
    return append(line);
}

bool RemovalJournal::privileged(const QList<Privileged> &steps)
{
    // One write for the whole batch: it runs as one step.
    QByteArray bytes;
    for (const Privileged &p : steps) {
        QJsonObject line = subjectLine("privileged", p.subject);
        if (!p.target.isEmpty())
            line.insert(QStringLiteral("target"), p.target);
        // Left out when the item could not be identified beforehand; recovery then goes by the
        // target alone.
        if (p.identity)
            line.insert(QStringLiteral("identity"), RemovalCoding::encode(*p.identity));
        bytes += QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
    }
    // An empty batch has nothing to record and counts as success.
    if (bytes.isEmpty())
        return true;
    FileStep::before("journal", m_path);
    return writeAll(m_fd, bytes);
}

QJsonObject RemovalJournal::resultLine(const RemovalReport &report)
{
    // Static, like loggedLine(), so that recovery can append the same lines to a Held without a
    // journal object.
    return {{"type", "result"}, {"report", RemovalCoding::encode(report)}};
}

QJsonObject RemovalJournal::loggedLine() { return {{"type", "logged"}}; }

bool RemovalJournal::result(const RemovalReport &report) { return append(resultLine(report)); }

// Call it after result(): the reader ignores a mark that has no result before it.
bool RemovalJournal::logged() { return append(loggedLine()); }

QList<std::shared_ptr<RemovalJournal::Held>> RemovalJournal::readAll()
{
    QList<std::shared_ptr<Held>> out;
    const QDir dir(folderPath());
    // A new record cut off before it took its place; one still being made is locked.
    for (const QString &name : dir.entryList({QStringLiteral("*") + kSuffix + QStringLiteral(".neu")}, QDir::Files | QDir::Hidden)) {
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        // Getting the lock shows that no removal still holds this file, so it is a leftover and
        // can go.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(path.constData());
        ::close(fd);
    }
    const QStringList names = dir.entryList({QStringLiteral("*") + kSuffix}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &name : names) {
        // Busy, damaged or irregular files are passed over, so one bad journal does not hide the
        // others.
        if (auto held = openHeld(dir.filePath(name)))
            out << held;
    }
    return out;
}

std::shared_ptr<RemovalJournal::Held> RemovalJournal::read(const InstalledApp &app) { return openHeld(pathFor(app)); }

// Changes only the file. held.record keeps its old contents, so the caller must update it if it
// goes on using it.
bool RemovalJournal::appendTo(Held &held, const QJsonObject &line) { return appendLine(held.fd, held.record.path, line); }

void RemovalJournal::remove(const QString &path)
{
    FileStep::before("journal", path);
    ::unlink(QFile::encodeName(path).constData());
    ::rmdir(QFile::encodeName(folderPath()).constData()); // only when it is empty
}
