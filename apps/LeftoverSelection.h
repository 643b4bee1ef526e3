#pragma once

#include "AppRecords.h"

#include <QList>
#include <QSet>
#include <QString>

class Defaults;

// Which leftovers start ticked after a search. Certain and receipt claims
// always; a name-only ("likely") match only while the user asked for it.
namespace LeftoverSelection {

// The "preselectsLikely" setting: a stored boolean, else false (a string
// "true" is no boolean).
bool preselectsLikely(const Defaults &defaults);
bool preselectsLikely();

bool isPreselected(const Leftover &leftover, bool preselectsLikely);
QSet<QString> preselected(const QList<Leftover> &leftovers, bool preselectsLikely);

} // namespace LeftoverSelection
