#pragma once

#include <QFlags>

#include <functional>

// How a subsystem that changed the disk or memory tells the live system-status
// model about it. The model sits above the engines that report to it, so it
// fills this receiver at start; until then reports go nowhere.
namespace SystemStatusLink {

enum class Change { memory = 0x1, disk = 0x2, trash = 0x4, apps = 0x8 };
Q_DECLARE_FLAGS(Changes, Change)

// Returns at once and never fails; callable from any thread. The receiver is
// responsible for moving the work to its own thread.
void changed(Changes what);

using Receiver = std::function<void(Changes)>;
// Replaces the receiver; an empty function drops reports again.
void setReceiver(Receiver receiver);

} // namespace SystemStatusLink

Q_DECLARE_OPERATORS_FOR_FLAGS(SystemStatusLink::Changes)
