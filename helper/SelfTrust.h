#pragma once

#include <QString>

#include <optional>

// The helper's look at itself before it serves on the real system root:
// systemd runs it as root from the units of its bundle, so its program and
// those units must be root's alone, with every folder above them
// (RootTrust). Otherwise whoever could change them could have root run
// their own code at the next connection, and the helper refuses to serve.
namespace SelfTrust {

// The real path of the running program (/proc/self/exe); empty if unknown.
QString runningProgram();

// Why a helper running `program` must not serve (for the log), or nullopt:
// the program, or a unit of its bundle (Contents/Library/LaunchDaemons
// beside Contents/MacOS), could be changed by someone besides root.
std::optional<QString> violation(const QString &program);

} // namespace SelfTrust
