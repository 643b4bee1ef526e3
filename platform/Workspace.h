#pragma once

#include <QDBusConnection>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

// The desktop workspace: opening addresses and files in their default
// application, and showing files in the file manager. Replaceable so that
// tests record what would have been opened instead of starting programs.
class Workspace
{
public:
    virtual ~Workspace() = default;

    // Opens the address (web page, settings pane, local file) in its default
    // handler; false when no handler took it.
    virtual bool openUrl(const QUrl &url) = 0;
    // Shows the files selected in the file manager; false when that failed.
    virtual bool reveal(const QStringList &paths) = 0;
    // Shows what is inside the folder in the file manager; false when that
    // failed. Never starts anything in the folder's place.
    virtual bool showFolder(const QString &path) = 0;

    // The workspace in use: the desktop one unless a test replaced it.
    static Workspace &current();
    // Replaces it (not owned); nullptr restores the desktop workspace.
    static void setCurrent(Workspace *workspace);

    // Told, in German, why the desktop did not open or show what was asked
    // (nothing there, no opener, the opener refused, a macOS facility this
    // system lacks), so that a click never ends in silence. The shell fills
    // it; empty: nobody is told. Called on the thread of the request.
    using FailureReporter = std::function<void(const QString &message)>;
    static void setFailureReporter(FailureReporter reporter);
    static void reportFailure(const QString &message);
    // "„<name>“ ließ sich nicht öffnen. <why>": what the user is told when
    // something asked for did not open.
    static QString notOpened(const QString &name, const QString &why);
};

// The real desktop: the desktop's opener for addresses, the freedesktop file
// manager interface (org.freedesktop.FileManager1 ShowItems / ShowFolders)
// for revealing, else the opener on the folder (of the first file). The
// opener is only ever given a folder as "<folder>/.", which names nothing
// when a file (a .desktop launcher) has taken the folder's place. Every
// failure is reported (reportFailure) with its reason; the macOS settings
// addresses ("x-apple.systempreferences:") are not tried: Linux has no such
// panes.
class DesktopWorkspace : public Workspace
{
public:
    DesktopWorkspace() = default;
    // Asks the file manager on `bus` instead of the session bus (tests).
    explicit DesktopWorkspace(const QDBusConnection &bus);

    bool openUrl(const QUrl &url) override;
    bool reveal(const QStringList &paths) override;
    bool showFolder(const QString &path) override;

private:
    bool askFileManager(const QString &method, const QStringList &paths);
    // `shown` names what was asked for in a failure's message.
    bool openFolderOnly(const QString &folder, const QString &shown);
    std::optional<QDBusConnection> m_bus;
};

// Records every request; `accepts` decides what openUrl() answers (default:
// everything). Thread-safe.
class RecordingWorkspace : public Workspace
{
public:
    bool openUrl(const QUrl &url) override;
    bool reveal(const QStringList &paths) override;
    bool showFolder(const QString &path) override;

    QList<QUrl> opened() const;
    QList<QStringList> revealed() const;
    QStringList shownFolders() const;

    std::function<bool(const QUrl &)> accepts;

private:
    mutable QMutex m_mutex;
    QList<QUrl> m_opened;
    QList<QStringList> m_revealed;
    QStringList m_shownFolders;
};
