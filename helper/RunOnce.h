#pragma once

// QuorvelHelper run once through the administrator prompt, for the steps the
// prompt's shell line cannot judge itself (removing, re-owning, unlocking or
// moving a whole tree): the same request, policy and operations as the
// daemon, without a socket.
//
//   QuorvelHelper --run-once <request> --sysroot R [--home H] [--report P]
//
// The client is the caller the prompt tool names (PKEXEC_UID), with the
// policy the daemon gives it: never root on "/", the home from the user
// database (a --home must be that one; on a root of its own it must be the
// caller's own folder in that root's Users). A caller that cannot be had
// runs nothing.
//
// <request> is the request's JSON (PrivilegedRequest) in base64; a request
// that cannot be read in full runs nothing. With --report the reply's JSON
// (PrivilegedResponse) goes to standard output in base64 on one line,
// "quorvel-reply <P> <base64>", so that a name in a reason can never forge a
// line. The log lines go to standard error. The exit status is 0 when every
// operation is done, keptStatus when the first failure is a mount that stays,
// else 1; an environment that could bring other code in runs nothing.

#include <QStringList>

namespace RunOnce {

inline constexpr int keptStatus = 86;

// `arguments` without the program's name. Runs as whoever started it (root
// through the prompt), for the caller PKEXEC_UID names.
int run(const QStringList &arguments);

} // namespace RunOnce
