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
// under the prompt. `prompt` is the sentence that says why. pkexec has no
// text of its own and shows the command instead: there the sentence and
// `shown` (what the line does, readably) follow the line as arguments the
// shell leaves unused.
struct Invocation
{
    QString tool;
    QStringList args;
    bool operator==(const Invocation &) const = default;
};
Invocation invocation(const QString &commandLine, const QString &prompt, const QStringList &shown = {});

// Linux takes no single argument over 128 KiB (MAX_ARG_STRLEN). A longer
// line goes into a file: the prompt then runs a fixed reader that takes the
// file in once and runs it only when its SHA-256 is `digest` (hex), the one
// on the command the administrator approved, so that nobody can change what
// root runs after the check.
inline constexpr qsizetype longestLineArgument = 64 * 1024;
Invocation fileInvocation(const QString &file, const QByteArray &digest, const QString &prompt,
                          const QStringList &shown = {});
// `shown` cut to what a dialog can show: the first entries and a count of
// the rest.
QStringList shownSummary(const QStringList &shown);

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

// Status of a prompt tool that is there but could not be started (too long a
// command, not a program the system can run, no resources): its reason is in
// the error text. -1 is kept for a tool that is missing or not executable.
inline constexpr int startFailedStatus = -3;

// Builds the invocation (the file form for a line too long to be one
// argument), runs it through `runner` and judges the outcome.
Result run(const QString &commandLine, const QString &prompt, double timeoutSeconds, const Runner &runner,
           const QStringList &shown = {});

// Why a prompt that ran nothing failed. pkexec ends with 127 both when the
// password was refused and when no dialog could be shown at all; its error
// text tells them apart.
enum class FailureKind {
    notStarted,    // the prompt tool is missing or not executable
    startFailed,   // the prompt tool is there but could not start (the error text says why)
    timedOut,      // no answer within the time-out
    noAgent,       // no authentication agent: nobody can show the password dialog
    noAuthority,   // polkit itself is not running
    notAuthorized, // the password was refused, or the policy allows no one
    denied,        // refused or impossible, the tool does not say which
    other,         // any other status of the prompt tool
};
FailureKind failureKind(int status, const QString &errorText);

} // namespace AdminPrompt
