// QuorvelRemover: started by Quorvel from a copy in a temporary folder, runs
// the removal script while Quorvel quits, follows its five steps, writes one
// "ERGEBNIS" line to standard output and deletes the temporary folder.

#include "OwnFolder.h"
#include "RemoverOptions.h"
#include "ScriptProgress.h"
#include "ToolTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#include <cstdio>

namespace {

void writeLine(FILE *stream, const QString &line)
{
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stream);
    std::fflush(stream);
}

QString pick(bool english, const char *de, const char *en) { return QString::fromUtf8(english ? en : de); }

// Runs the script to its end; the steps go to standard error as they come.
QString runScript(const RemoverOptions &options)
{
    ScriptProgress progress(options.english);
    writeLine(stderr, progress.statusLine(1));

    const QString zsh = ToolTable::resolve(QStringLiteral("/bin/zsh"));
    if (zsh.isEmpty()) {
        return QStringLiteral("ERGEBNIS teilweise ")
            + pick(options.english, "Das Programm /bin/zsh fehlt – nichts verändert.",
                   "The program /bin/zsh is missing. Nothing was changed.");
    }

    QProcess script;
    script.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    script.setProgram(zsh);
    script.setArguments({options.script, QStringLiteral("--yes"), QStringLiteral("--gui"),
                         QStringLiteral("--lang"), options.scriptLanguage(),
                         QStringLiteral("--wait-pid"), QString::number(options.pid),
                         QStringLiteral("--app"), options.app});
    script.start(QIODevice::ReadOnly);
    if (!script.waitForStarted(-1)) {
        return QStringLiteral("ERGEBNIS teilweise ")
            + pick(options.english, "Das Entfernen-Skript ließ sich nicht starten: ",
                   "The removal script could not be started: ") + script.errorString();
    }

    auto takeLine = [&](const QByteArray &bytes) {
        const QString shown = progress.take(QString::fromUtf8(bytes));
        if (!shown.isEmpty())
            writeLine(stderr, shown);
    };
    // The script runs until it ends: it waits for Quorvel to quit first.
    for (;;) {
        while (script.canReadLine())
            takeLine(script.readLine());
        if (script.state() == QProcess::NotRunning)
            break;
        script.waitForReadyRead(-1);
    }
    script.waitForFinished(-1);
    while (script.canReadLine())
        takeLine(script.readLine());
    const QByteArray rest = script.readAll();
    if (!rest.isEmpty())
        takeLine(rest);

    return progress.resultLine(script.exitStatus() == QProcess::NormalExit, script.exitCode());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);

    bool english = false;
    const std::optional<RemoverOptions> options = RemoverOptions::parse(app.arguments().mid(1), &english);
    if (!options) {
        writeLine(stderr, pick(english, "Aufruf unvollständig – nichts verändert.",
                               "Incomplete invocation. Nothing was changed."));
        return 64;
    }

    writeLine(stdout, runScript(*options));

    // Without a window there is nothing to dismiss: the removal has ended, so
    // the hand-over folder goes now.
    if (const auto folder = OwnFolder::find(QCoreApplication::applicationFilePath(), QDir::tempPath())) {
        if (const auto why = OwnFolder::remove(*folder))
            writeLine(stderr, pick(english, "Der Ordner blieb: ", "The folder stayed: ") + *why);
    }
    return 0;
}
