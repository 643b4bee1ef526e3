#pragma once

#include "AppRecords.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// Opens an application and presses its own "check for updates" menu item
// through the accessibility interface. On Linux there is no such interface:
// the process is "not trusted" and the outcome says so; the menu search is
// real code on an element tree that tests build as data. GUI thread.
namespace InAppUpdateTrigger {

enum class OutcomeKind { openedOnly, failed, pressed };
struct Outcome
{
    OutcomeKind kind = OutcomeKind::failed;
    QString text; // German reason; empty for pressed
    bool operator==(const Outcome &) const = default;
};

// One element of another application's accessibility tree.
class Element
{
public:
    virtual ~Element() = default;
    virtual QString title() const = 0; // "AXTitle", empty when not a text
    virtual QString role() const = 0;  // "AXRole"
    virtual QList<std::shared_ptr<Element>> children() const = 0;
    virtual void press() = 0;
};

class Accessibility
{
public:
    virtual ~Accessibility() = default;
    virtual bool isTrusted() const = 0;
    // Why the permission cannot be granted on this system at all (Linux has
    // no such interface); none where the user can grant it.
    virtual std::optional<QString> unavailableReason() const { return std::nullopt; }
    // Asks the system to show its request for the permission; the answer
    // shows only in a later isTrusted(). Linux has no such request.
    virtual void requestTrust() {}
    virtual bool hasFinishedLaunching(qint64 pid) const = 0;
    // The application's menu bar, none while it has none.
    virtual std::shared_ptr<Element> menuBar(qint64 pid) const = 0;
    // The platform's answer: on Linux never trusted.
    static Accessibility &platform();
};

// Starts the application; the process id, or none when it could not start.
using Opener = std::function<std::optional<qint64>(const InstalledApp &)>;
// Default: the bundle's executable started detached.
std::optional<qint64> openDetached(const InstalledApp &app);

struct Timing
{
    int launchPollMs = 200;
    int launchPolls = 50;
    int settleMs = 800;
    int attemptMs = 600;
    int attempts = 5;
};

const QStringList &patterns();

// The first menu item below `element` whose title holds a pattern, depth-first
// to depth 3. A title that also speaks of automatic checks is a switch, not
// the command, and is passed over.
std::shared_ptr<Element> search(const std::shared_ptr<Element> &element, int depth);

// Runs the steps on `context`'s thread and calls `done` once.
void run(const InstalledApp &app, QObject *context, std::function<void(const Outcome &)> done,
         Accessibility &accessibility = Accessibility::platform(), const Opener &open = openDetached,
         const Timing &timing = {});

} // namespace InAppUpdateTrigger
