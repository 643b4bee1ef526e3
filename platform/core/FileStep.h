#pragma once

#include <QString>

// A job that moves, deletes, renames, copies or writes the user's files calls
// FileStep::before right before each such step. The steps are where a job can
// be cut off (a crash, a kill, power loss); tests stop it there, step by step,
// to show that the next start finishes or undoes what was cut off. Without an
// observer a call costs one atomic load. Any thread.
namespace FileStep {

using Observer = void (*)(const char *what, const QString &path);

void before(const char *what, const QString &path = {});

// Tests only: called at every step until reset with nullptr.
void setObserver(Observer observer);

} // namespace FileStep
