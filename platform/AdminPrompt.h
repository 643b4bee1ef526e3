#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Runs one POSIX shell command line with administrator rights after the
// platform's password prompt: osascript's "do shell script … with
// administrator privileges" on macOS, pkexec on Linux. The tool run itself is
// the caller's (the app's command runner, or a fake in tests).
namespace AdminPrompt {

// The tool (named by its macOS path) and arguments that run `commandLine`
// under the prompt. `prompt` is the sentence shown in the dialog (macOS only;
// polkit writes its own).
struct Invocation
{
    QString tool;
    QStringList args;
    bool operator==(const Invocation &) const = default;
};
Invocation invocation(const QString &commandLine, const QString &prompt);

// "do shell script \"…\" with administrator privileges with prompt \"…\""
QString appleScript(const QString &commandLine, const QString &prompt);
// Backslashes doubled first, then double quotes escaped.
QString appleScriptEscaped(const QString &text);

enum class Verdict {
    ran,       // the command line ran to its end (its own status is its business)
    cancelled, // the user dismissed the password dialog
    failed,    // no authorisation, the prompt tool failed, time-out
};

// What the prompt tool's exit status and error text mean. The command line
// handed over must itself end with status 0, so that any other status is the
// prompt tool's own.
Verdict verdict(int status, const QString &errorText);

struct ToolResult
{
    int status = 0;
    QString output;
    QString error;
};
using Runner = std::function<ToolResult(const QString &tool, const QStringList &args, double timeoutSeconds)>;

struct Result
{
    Verdict verdict = Verdict::failed;
    QString output; // the command line's standard output
    QString error;  // the prompt tool's error text
    int status = 0; // the prompt tool's exit status (-1 not started, -2 time-out)
};

// Builds the invocation, runs it through `runner` and judges the outcome.
Result run(const QString &commandLine, const QString &prompt, double timeoutSeconds, const Runner &runner);

// Why a prompt that ran nothing failed. pkexec ends with 127 both when the
// password was refused and when no dialog could be shown at all; its error
// text tells them apart.
enum class FailureKind {
    notStarted,    // the prompt tool is missing or could not start
    timedOut,      // no answer within the time-out
    noAgent,       // no authentication agent: nobody can show the password dialog
    noAuthority,   // polkit itself is not running
    notAuthorized, // the password was refused, or the policy allows no one
    denied,        // refused or impossible, the tool does not say which
    other,         // any other status of the prompt tool
};
FailureKind failureKind(int status, const QString &errorText);

} // namespace AdminPrompt
