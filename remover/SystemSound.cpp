/*
 * Plays an alert sound by handing a theme file to paplay. play maps the name, looks for the player
 * and the file, and only then probes the sound server's socket; the first of these to come up
 * empty ends the attempt with false. Nothing is kept between calls.
 */
#include "SystemSound.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The sound server's socket: PULSE_SERVER ("unix:/path" or a path), else the
// user's runtime folder, where pipewire-pulse listens too.
QString soundServerSocket()
{
    QString server = qEnvironmentVariable("PULSE_SERVER");
    if (server.startsWith(QLatin1String("unix:")))
        server = server.mid(5);
    // Only absolute paths are taken. "unix:/run/x" arrives here as "/run/x", while a bare "unix:"
    // is now empty and falls through to the runtime folder.
    if (server.startsWith(QLatin1Char('/')))
        return server;
    if (!server.isEmpty())
        return {}; // a network server: not asked
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return runtime.isEmpty() ? QString() : runtime + QStringLiteral("/pulse/native");
}

bool soundServerAnswers()
{
    const QByteArray path = QFile::encodeName(soundServerSocket());
    sockaddr_un address{};
    // The path must be strictly shorter than sun_path, so that the zero-filled address still ends
    // it with a null byte after the copy.
    if (path.isEmpty() || size_t(path.size()) >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // Connecting is the whole test: a socket file left by a server that has gone refuses it. No
    // data is sent.
    const bool answers = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return answers;
}

QString soundFile(const QString &themeName)
{
    // Earlier folders win over later ones, whatever the extension: a .wav in the first is taken
    // before an .oga in the second. An unset variable, or one of colons only, gives the two
    // defaults.
    QStringList dataDirs = qEnvironmentVariable("XDG_DATA_DIRS").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (dataDirs.isEmpty())
        dataDirs = {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")};
    for (const QString &dir : dataDirs) {
        for (const char *ext : {".oga", ".ogg", ".wav"}) {
            const QString file = dir + QStringLiteral("/sounds/freedesktop/stereo/") + themeName + QLatin1String(ext);
            if (QFileInfo(file).isFile())
                return file;
        }
    }
    return {};
}

// The player from the system's own folders only, never from $PATH.
QString player()
{
    for (const char *dir : {"/usr/bin", "/bin"}) {
        const QString candidate = QString::fromLatin1(dir) + QStringLiteral("/paplay");
        if (QFileInfo(candidate).isExecutable())
            return candidate;
    }
    return {};
}

} // namespace

namespace SystemSound {

// The match is exact and case-sensitive; an unknown name gives an empty string, which play treats
// as silence.
QString themeName(const QString &macName)
{
    if (macName == QLatin1String("Glass"))
        return QStringLiteral("complete");
    if (macName == QLatin1String("Basso"))
        return QStringLiteral("dialog-error");
    return {};
}

bool play(const QString &macName)
{
    const QString name = themeName(macName);
    const QString program = player();
    if (name.isEmpty() || program.isEmpty())
        return false;
    const QString file = soundFile(name);
    if (file.isEmpty() || !soundServerAnswers())
        return false;
    QProcess sound;
    sound.setProgram(program);
    sound.setArguments({file});
    sound.setStandardInputFile(QProcess::nullDevice());
    sound.setStandardOutputFile(QProcess::nullDevice());
    sound.setStandardErrorFile(QProcess::nullDevice());
    // The detached player outlives the local QProcess. True means that it was started, not that
    // the sound was heard.
    return sound.startDetached();
}

} // namespace SystemSound
