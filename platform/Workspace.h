#pragma once

#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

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

    // The workspace in use: the desktop one unless a test replaced it.
    static Workspace &current();
    // Replaces it (not owned); nullptr restores the desktop workspace.
    static void setCurrent(Workspace *workspace);
};

// The real desktop: QDesktopServices for addresses, the freedesktop file
// manager interface (org.freedesktop.FileManager1.ShowItems) for revealing,
// else the folder of the first file.
class DesktopWorkspace : public Workspace
{
public:
    bool openUrl(const QUrl &url) override;
    bool reveal(const QStringList &paths) override;
};

// Records every request; `accepts` decides what openUrl() answers (default:
// everything). Thread-safe.
class RecordingWorkspace : public Workspace
{
public:
    bool openUrl(const QUrl &url) override;
    bool reveal(const QStringList &paths) override;

    QList<QUrl> opened() const;
    QList<QStringList> revealed() const;

    std::function<bool(const QUrl &)> accepts;

private:
    mutable QMutex m_mutex;
    QList<QUrl> m_opened;
    QList<QStringList> m_revealed;
};
