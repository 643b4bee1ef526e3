#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The remover's command line. An option's value is the argument right after
// the first argument equal to the option's name (the program path included in
// the search); an option that is the last argument has no value.
struct RemoverOptions
{
    QString script; // "--script", required; made absolute for the shell
    QString pid;    // "--pid", required; handed on unchanged, the script checks it
    QString app;    // "--app", required; handed on unchanged
    QString icon;   // "--icon"
    bool english = false; // "--lang" starting with "en" (case matters)
    std::optional<double> autoOkSeconds; // "--auto-ok", only a finite number

    // "en" or "de" for the script, from the language, not the raw option.
    QString scriptLanguage() const { return english ? QStringLiteral("en") : QStringLiteral("de"); }
    // Everything there is to read; `isComplete()` says whether the script may run.
    static RemoverOptions parse(const QStringList &arguments, const QString &workingDirectory);
    bool isComplete() const { return !script.isEmpty() && !pid.isEmpty() && !app.isEmpty(); }

    // The nine arguments for /bin/zsh, in their fixed order.
    QStringList scriptArguments() const;
};
