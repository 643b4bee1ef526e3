#include "RemoverOptions.h"

#include <algorithm>

namespace {

std::optional<QString> valueOf(const QStringList &args, const QString &name)
{
    const qsizetype at = args.indexOf(name);
    if (at < 0 || at + 1 >= args.size())
        return std::nullopt;
    return args.at(at + 1);
}

} // namespace

std::optional<RemoverOptions> RemoverOptions::parse(const QStringList &args, bool *englishOut)
{
    RemoverOptions o;
    o.english = valueOf(args, QStringLiteral("--lang")).value_or(QString()).startsWith(QLatin1String("en"));
    if (englishOut)
        *englishOut = o.english;

    const auto script = valueOf(args, QStringLiteral("--script"));
    const auto pid = valueOf(args, QStringLiteral("--pid"));
    const auto app = valueOf(args, QStringLiteral("--app"));
    if (!script || !pid || !app || script->isEmpty() || app->isEmpty())
        return std::nullopt;
    // Only digits: the number is handed on to the script as its own argument.
    bool ok = false;
    o.pid = pid->toLongLong(&ok, 10);
    if (!ok || o.pid <= 0 || !std::all_of(pid->cbegin(), pid->cend(), [](QChar c) { return c.isDigit(); }))
        return std::nullopt;
    o.script = *script;
    o.app = *app;
    o.icon = valueOf(args, QStringLiteral("--icon")).value_or(QString());
    if (const auto autoOk = valueOf(args, QStringLiteral("--auto-ok"))) {
        const double seconds = autoOk->toDouble(&ok);
        if (ok && seconds >= 0)
            o.autoOkSeconds = seconds;
    }
    return o;
}
