#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class Workspace;

// Shows a file-system item in the file manager: a plain folder is opened so
// its contents show; anything else (a file, an application bundle or another
// package, a link, an item that is gone) is selected in its parent's window,
// never opened, entered or launched. Decided by lstat (a link is itself) and
// the cleanup engine's table of package extensions. Reports nothing.
namespace Reveal {

enum class Action { open, select };

// Blocks on the file system; any thread.
Action decide(const QString &path);

// Hands the request to a worker thread and returns at once; the worker
// decides and asks `workspace` (default: the current one). Requests run in
// the order given.
void show(const QString &path);
void show(const QString &path, Workspace &workspace);

// The worker's part: decides and asks, blocking (tests).
void showNow(const QString &path, Workspace &workspace);

} // namespace Reveal

// QML face: Reveal.show(path).
class RevealQml : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Reveal)
    QML_SINGLETON

public:
    explicit RevealQml(QObject *parent = nullptr)
        : QObject(parent)
    {
    }
    Q_INVOKABLE void show(const QString &path) const { Reveal::show(path); }
};
