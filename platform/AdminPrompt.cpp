#include "AdminPrompt.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QTemporaryFile>

namespace AdminPrompt {

namespace {

[[maybe_unused]] QString quoted(const QString &text)
{
    QString s = text;
    s.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

// The name the shell runs under ($0): the sentence that says why, so that
// the command the prompt shows says it too.
QString why(const QString &prompt) { return prompt.isEmpty() ? QStringLiteral("Quorvel") : prompt; }

// Reads the file named by $1 in whole (its last line ends kept), and runs
// what it read only when that has the SHA-256 in $2: once read, the text is
// root's own, whatever happens to the file.
QString reader()
{
#if defined(__APPLE__)
    const QLatin1String digest("/usr/bin/shasum -a 256");
#else
    const QLatin1String digest("/usr/bin/sha256sum");
#endif
    return QLatin1String("b=$(/bin/cat -- \"$1\" && echo .) || exit 1; b=${b%.}; "
                         "[ \"$(printf '%s' \"$b\" | ")
        + digest
        + QLatin1String(")\" = \"$2  -\" ] || { echo 'Der Auftrag wurde nach der Freigabe verändert.' >&2; exit 1; }; "
                        "eval \"$b\"");
}

} // namespace

QString appleScriptEscaped(const QString &text)
{
    QString s = text;
    s.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    s.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return s;
}

QString appleScript(const QString &commandLine, const QString &prompt)
{
    return QLatin1String("do shell script \"") + appleScriptEscaped(commandLine)
        + QLatin1String("\" with administrator privileges with prompt \"") + appleScriptEscaped(prompt)
        + QLatin1Char('"');
}

QStringList shownSummary(const QStringList &shown)
{
    // A dialog shows a few lines; the rest is counted.
    constexpr qsizetype lines = 12;
    constexpr qsizetype longest = 600;
    QStringList out;
    for (qsizetype i = 0; i < shown.size() && i < lines; ++i)
        out << (shown.at(i).size() > longest ? shown.at(i).left(longest) + QChar(0x2026) : shown.at(i));
    if (shown.size() > lines)
        out << QCoreApplication::translate("AdminPrompt", "… und %1 weitere").arg(shown.size() - lines);
    return out;
}

Invocation invocation(const QString &commandLine, const QString &prompt, const QStringList &shown)
{
#if defined(__APPLE__)
    Q_UNUSED(shown)
    return {QStringLiteral("/usr/bin/osascript"),
            {QStringLiteral("-e"), appleScript(commandLine, prompt)}};
#else
    // pkexec takes the program and its arguments as they are: no shell of its
    // own, so the line reaches sh -c as one argument. What follows it is only
    // shown (the shell's $0 and its unused arguments).
    return {QStringLiteral("/usr/bin/pkexec"),
            QStringList{QStringLiteral("/bin/sh"), QStringLiteral("-c"), commandLine, why(prompt)}
                + shownSummary(shown)};
#endif
}

Invocation fileInvocation(const QString &file, const QByteArray &digest, const QString &prompt,
                          const QStringList &shown)
{
    const QString hex = QString::fromLatin1(digest);
#if defined(__APPLE__)
    Q_UNUSED(shown)
    return invocation(QLatin1String("/bin/sh -c ") + quoted(reader()) + QLatin1Char(' ') + quoted(why(prompt))
                          + QLatin1Char(' ') + quoted(file) + QLatin1Char(' ') + hex,
                      prompt);
#else
    return {QStringLiteral("/usr/bin/pkexec"),
            QStringList{QStringLiteral("/bin/sh"), QStringLiteral("-c"), reader(), why(prompt), file, hex}
                + shownSummary(shown)};
#endif
}

Verdict verdict(int status, const QString &errorText)
{
    if (status == 0)
        return Verdict::ran;
#if defined(__APPLE__)
    // -128: "User canceled." of the scripting tool.
    if (errorText.contains(QLatin1String("-128")))
        return Verdict::cancelled;
#else
    Q_UNUSED(errorText)
    // pkexec: 126 = the authentication dialog was dismissed; 127 = not
    // authorised or pkexec itself failed.
    if (status == 126)
        return Verdict::cancelled;
#endif
    return Verdict::failed;
}

FailureKind failureKind(int status, const QString &errorText)
{
    if (status == -1)
        return FailureKind::notStarted;
    if (status == -2)
        return FailureKind::timedOut;
    if (status == startFailedStatus)
        return FailureKind::startFailed;
#if !defined(__APPLE__)
    // pkexec's own words (polkit 0.105 to 122): "Error executing command as
    // another user: No authentication agent found.", "Error getting
    // authority: Error initializing authority: Could not connect: …", and
    // "… as another user: Not authorized".
    if (status == 127) {
        if (errorText.contains(QLatin1String("No authentication agent found"), Qt::CaseInsensitive))
            return FailureKind::noAgent;
        if (errorText.contains(QLatin1String("Error getting authority"), Qt::CaseInsensitive)
            || errorText.contains(QLatin1String("Error initializing authority"), Qt::CaseInsensitive))
            return FailureKind::noAuthority;
        if (errorText.contains(QLatin1String("Not authorized"), Qt::CaseInsensitive))
            return FailureKind::notAuthorized;
        return FailureKind::denied;
    }
#else
    Q_UNUSED(errorText)
#endif
    return FailureKind::other;
}

Result run(const QString &commandLine, const QString &prompt, double timeoutSeconds, const Runner &runner,
           const QStringList &shown)
{
    if (!runner)
        return {Verdict::failed, QString(), QStringLiteral("no runner"), -1};
    const QByteArray line = commandLine.toUtf8();
    if (line.size() <= longestLineArgument) {
        const Invocation inv = invocation(commandLine, prompt, shown);
        const ToolResult r = runner(inv.tool, inv.args, timeoutSeconds);
        return {verdict(r.status, r.error), r.output, r.error, r.status};
    }
    // Only the user and root can read the file (0600); it goes when the
    // prompt has ended.
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/quorvel-prompt-XXXXXX"));
    if (!file.open() || file.write(line) != line.size() || !file.flush())
        return {Verdict::failed, QString(), file.errorString(), startFailedStatus};
    file.close();
    const QByteArray digest = QCryptographicHash::hash(line, QCryptographicHash::Sha256).toHex();
    const Invocation inv = fileInvocation(file.fileName(), digest, prompt, shown);
    const ToolResult r = runner(inv.tool, inv.args, timeoutSeconds);
    return {verdict(r.status, r.error), r.output, r.error, r.status};
}

} // namespace AdminPrompt
