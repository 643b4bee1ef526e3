#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The remover's command line. Each option's value is the argument after the
// first argument equal to the option's name.
struct RemoverOptions
{
    QString script;      // "--script", required
    qint64 pid = 0;      // "--pid", required, decimal and > 0
    QString app;         // "--app", required
    QString icon;        // "--icon"
    bool english = false; // "--lang" starting with "en"
    std::optional<double> autoOkSeconds; // "--auto-ok"

    // The language code handed to the script.
    QString scriptLanguage() const { return english ? QStringLiteral("en") : QStringLiteral("de"); }

    // nullopt when a required option is missing or its value unusable; the
    // language is still read into `englishOut` for the message.
    static std::optional<RemoverOptions> parse(const QStringList &arguments, bool *englishOut = nullptr);
};
