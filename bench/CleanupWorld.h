#pragma once

// The cleanup benchmark's own world. What else runs on the machine must not
// change the findings: a Gradle daemon or an npm run holds its package cache
// back, an application another developer has open (the demo Quorvel, a
// test's app) its caches and leftovers, a file an indexer keeps open its
// folder, and a file name lsof cannot spell every deletion. The tools still
// do their whole work over the machine's processes, so that the scan costs
// what it costs there, but only the benchmark's own processes count.

#include "RunningApps.h"

#include <QString>

class MacTree;

namespace CleanupWorld {

// Puts stand-ins for pgrep and lsof at their macOS paths in the tree, where
// the tool table looks first: pgrep matches only its own children (it has
// none), lsof reports only the benchmark's own open files. False, with the
// reason, when a real tool is missing or a stand-in cannot be written.
bool installTools(const MacTree &tree, QString *error);
// Takes them out again: what a clean left in the tree is the generator's.
void removeTools(const MacTree &tree);

// The machine's process list, read in full as the app reads it, of which
// only the benchmark's own process is kept (it is no application). Set it
// with RunningApplications::setShared() for the benchmark's run.
class OwnProcesses : public RunningApps
{
public:
    OwnProcesses();

    QList<RunningApp> processes() const override;
    bool terminate(const RunningApp &) override { return false; }
    bool isTerminated(const RunningApp &app) const override { return m_machine.isTerminated(app); }

protected:
    void observingChanged(bool) override {}

private:
    ProcRunningApps m_machine;
};

} // namespace CleanupWorld
