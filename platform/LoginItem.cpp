/*
 * Switches the program's start at login on and off by writing or deleting one desktop file, and
 * reads that file back to report the state. setEnabled() and status() build the Exec text with the
 * same function, so a plain string comparison tells whether the entry starts this executable. The
 * file is the lasting state and is read afresh on each query. In memory there is just an override
 * of the program path, held under a mutex because callers may be on different threads.
 */
#include "LoginItem.h"

#include "Paths.h"
#include "Workspace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>
#include <QUrl>

namespace {

// Guards g_executable, which is empty while no override is set.
QMutex g_mutex;
QString g_executable;

QString failure(const QString &reason)
{
    return QCoreApplication::translate("LoginItem",
                                       "Das hat nicht geklappt: %1. Tipp: Quorvel zuerst in den Programme-Ordner legen.")
        .arg(reason);
}

// One argument of an Exec line: quoted, with the reserved characters escaped,
// then escaped once more as a desktop-entry string value.
QString execArgument(const QString &arg)
{
    QString quoted;
    for (const QChar c : arg) {
        // These four characters keep a special meaning inside the double quotes of an Exec
        // argument, so each gets a backslash.
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    // Has to run after the quoting pass, because it doubles the backslashes added there. A path
    // /opt/a$b first becomes "/opt/a\$b" and then "/opt/a\\$b" in the file.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    // A single % would start a field code such as %u, so a literal one is written twice.
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return quoted;
}

QString execLine(const QString &exe) { return execArgument(exe) + QLatin1Char(' ') + LoginItem::launchArgument(); }

// The parts of an entry that decide its state. The Exec value stays in its escaped file form,
// ready to be compared with execLine().
struct Entry
{
    QString exec;
    bool hidden = false;
    bool autostartDisabled = false;
};

// Gives nothing only when the file cannot be opened; an empty or foreign file yields an Entry with
// the defaults. If a key occurs twice, the later line wins.
std::optional<Entry> readEntry(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    Entry e;
    bool inMainGroup = false;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Keys of other groups, such as desktop actions, may also be called Exec and must not
            // replace the main one.
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inMainGroup)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Skips blank lines and lines without a key. A comment like "#Exec=x" passes but yields
        // the key "#Exec", which matches nothing below.
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (key == QLatin1String("Exec"))
            e.exec = value;
        else if (key == QLatin1String("Hidden"))
            e.hidden = value == QLatin1String("true");
        else if (key == QLatin1String("X-GNOME-Autostart-enabled"))
            e.autostartDisabled = value == QLatin1String("false");
    }
    return e;
}

} // namespace

namespace LoginItem {

QString configHome()
{
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    // Both homes are cleaned before the comparison, so a trailing slash in HOME does not make them
    // differ.
    const QString environmentHome = QDir::cleanPath(qEnvironmentVariable("HOME"));
    if (xdg.startsWith(QLatin1Char('/')) && QDir::cleanPath(Paths::home()) == environmentHome)
        return QDir::cleanPath(xdg);
    return Paths::user(QStringLiteral(".config"));
}

QString entryPath() { return configHome() + QStringLiteral("/autostart/com.pelkam.Quorvel.desktop"); }

QString launchArgument() { return QStringLiteral("--login-item"); }

QString executable()
{
    QMutexLocker lock(&g_mutex);
    if (!g_executable.isEmpty())
        return g_executable;
    // The file path needs an application object; without one the result is empty, and
    // setEnabled(true) then reports that the program was not found.
    return QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
}

void setExecutableForTesting(const QString &path)
{
    QMutexLocker lock(&g_mutex);
    g_executable = path;
}

Status status()
{
    const auto entry = readEntry(entryPath());
    if (!entry || entry->hidden || entry->autostartDisabled)
        return Status::notRegistered;
    // An entry left by a copy of the app elsewhere does not start this one.
    return entry->exec == execLine(executable()) ? Status::enabled : Status::notRegistered;
}

std::optional<QString> setEnabled(bool on)
{
    const QString file = entryPath();
    if (!on) {
        // Switching off what is not there counts as success, so the call can be repeated.
        if (!QFileInfo::exists(file))
            return std::nullopt;
        QFile f(file);
        if (!f.remove())
            return failure(f.errorString());
        return std::nullopt;
    }
    const QString exe = executable();
    if (exe.isEmpty() || !QFileInfo(exe).isExecutable())
        return failure(QCoreApplication::translate("LoginItem", "Das Programm wurde nicht gefunden"));
    // A line break in the path would end the Exec line and start a new key.
    if (exe.contains(QLatin1Char('\n')) || exe.contains(QLatin1Char('\r')))
        return failure(QCoreApplication::translate("LoginItem", "Ungültiger Programmpfad"));
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        return failure(QCoreApplication::translate("LoginItem", "Der Ordner für Anmeldeobjekte kann nicht angelegt werden"));
    QByteArray content;
    content += "[Desktop Entry]\n";
    content += "Type=Application\n";
    content += "Name=Quorvel\n";
    content += "Exec=" + execLine(exe).toUtf8() + "\n";
    content += "Terminal=false\n";
    content += "NoDisplay=true\n";
    content += "X-GNOME-Autostart-enabled=true\n";
    // QSaveFile writes to a temporary file and puts it in place on commit(), so a failed write
    // leaves an earlier entry untouched. A successful one replaces the whole file, including a
    // Hidden=true in it.
    QSaveFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size() || !f.commit())
        return failure(f.errorString());
    return std::nullopt;
}

void openSystemSettings()
{
    const QString dir = QFileInfo(entryPath()).absolutePath();
    // The folder may not exist before the first registration, and the file manager needs something
    // to open.
    QDir().mkpath(dir);
    Workspace::current().openUrl(QUrl::fromLocalFile(dir));
}

} // namespace LoginItem
