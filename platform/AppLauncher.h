#pragma once

#include "RunningApps.h"

#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

// The workspace's opening of applications: an application bundle started with
// files, and which application opens an address.
class AppLauncher
{
public:
    struct Result
    {
        std::optional<qint64> pid; // the started process
        QString error;             // German reason when it did not start
        bool ok() const { return pid.has_value(); }
    };

    virtual ~AppLauncher() = default;

    // Starts the bundle's program detached, the files as its arguments. It
    // returns once the process runs; it does not wait for it.
    virtual Result openApplication(const QString &bundlePath, const QStringList &files = {}) = 0;

    // The bundle identifier of the application that would open `url`: on Linux
    // the desktop id of the scheme's handler ("firefox-esr.desktop"). None when
    // there is none or its entry cannot be read.
    virtual std::optional<QString> opener(const QUrl &url) = 0;
};

// Linux: runs "<bundle>/Contents/MacOS/<CFBundleExecutable>" when it runs here
// (an ELF for this machine, or a script whose interpreter exists); asks
// "xdg-mime query default x-scheme-handler/<scheme>" through the tool table.
class ProcessAppLauncher : public AppLauncher
{
public:
    // `running` learns the desktop applications found as openers, so that
    // their processes are listed under the same identifier.
    ProcessAppLauncher(BundleReader reader, ProcRunningApps *running = nullptr);

    Result openApplication(const QString &bundlePath, const QStringList &files = {}) override;
    std::optional<QString> opener(const QUrl &url) override;

    // Why the program cannot run on this machine, or nothing when it can.
    static std::optional<QString> runProblem(const QString &program);

    int toolTimeoutMs = 5000;

private:
    BundleReader m_reader;
    ProcRunningApps *m_running;
};

// Records every request; `answer` decides what openApplication() gives
// (default: a started process with pid 1); `openers` maps schemes. Thread-safe.
class RecordingAppLauncher : public AppLauncher
{
public:
    struct Request
    {
        QString bundlePath;
        QStringList files;
        bool operator==(const Request &) const = default;
    };

    Result openApplication(const QString &bundlePath, const QStringList &files = {}) override;
    std::optional<QString> opener(const QUrl &url) override;

    QList<Request> requests() const;

    std::function<Result(const Request &)> answer;
    QHash<QString, QString> openers; // scheme -> bundle identifier

private:
    mutable QMutex m_lock;
    QList<Request> m_requests;
};
