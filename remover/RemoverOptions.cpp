/*
 * Reads an argument list into options and builds the script's argument list from them. parse()
 * reports no errors: a missing or unusable value leaves the field at its default, so isComplete()
 * has to be asked before scriptArguments() is used.
 */
#include "RemoverOptions.h"

#include <QDir>

#include <cmath>

namespace {

std::optional<QString> optionValue(const QStringList &args, const QString &name)
{
    const qsizetype at = args.indexOf(name);
    // The value is taken as it stands, even when it looks like an option: "--pid --app /X" gives
    // the pid "--app" and the app "/X".
    if (at < 0 || at + 1 >= args.size())
        return std::nullopt;
    return args.at(at + 1);
}

} // namespace

RemoverOptions RemoverOptions::parse(const QStringList &args, const QString &workingDirectory)
{
    RemoverOptions o;
    o.english = optionValue(args, QStringLiteral("--lang")).value_or(QString()).startsWith(QLatin1String("en"));
    const QString script = optionValue(args, QStringLiteral("--script")).value_or(QString());
    // zsh reads a first argument beginning with "-" as its own options; an
    // absolute path never does.
    if (!script.isEmpty())
        o.script = QDir::isAbsolutePath(script) ? script : QDir(workingDirectory).absoluteFilePath(script);
    o.pid = optionValue(args, QStringLiteral("--pid")).value_or(QString());
    o.app = optionValue(args, QStringLiteral("--app")).value_or(QString());
    o.icon = optionValue(args, QStringLiteral("--icon")).value_or(QString());
    if (const auto autoOk = optionValue(args, QStringLiteral("--auto-ok"))) {
        bool ok = false;
        // Blanks around the number are dropped, so " 2.5 " reads as 2.5. Text that is not a number
        // clears `ok` and leaves the option unset.
        const double seconds = autoOk->trimmed().toDouble(&ok);
        // "nan" and "inf" read as numbers, but no timer can wait for them.
        if (ok && std::isfinite(seconds))
            o.autoOkSeconds = seconds;
    }
    return o;
}

QStringList RemoverOptions::scriptArguments() const
{
    // The script comes first because zsh runs that file and passes everything after it on as the
    // script's own arguments.
    return {script,           QStringLiteral("--yes"),      QStringLiteral("--gui"),
            QStringLiteral("--lang"), scriptLanguage(),     QStringLiteral("--wait-pid"),
            pid,              QStringLiteral("--app"),      app};
}
