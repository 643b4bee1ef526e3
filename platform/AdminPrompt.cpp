#include "AdminPrompt.h"

namespace AdminPrompt {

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

Invocation invocation(const QString &commandLine, const QString &prompt)
{
#if defined(__APPLE__)
    return {QStringLiteral("/usr/bin/osascript"),
            {QStringLiteral("-e"), appleScript(commandLine, prompt)}};
#else
    Q_UNUSED(prompt)
    // pkexec takes the program and its arguments as they are: no shell of its
    // own, so the line reaches sh -c as one argument.
    return {QStringLiteral("/usr/bin/pkexec"),
            {QStringLiteral("/bin/sh"), QStringLiteral("-c"), commandLine}};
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

Result run(const QString &commandLine, const QString &prompt, double timeoutSeconds, const Runner &runner)
{
    if (!runner)
        return {Verdict::failed, QString(), QStringLiteral("no runner"), -1};
    const Invocation inv = invocation(commandLine, prompt);
    const ToolResult r = runner(inv.tool, inv.args, timeoutSeconds);
    return {verdict(r.status, r.error), r.output, r.error, r.status};
}

} // namespace AdminPrompt
