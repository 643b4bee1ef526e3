#pragma once

// The source of a copy. The helper never hands the client content the client
// could not read itself: the source must lie where a target may lie, every
// folder on the way to it must let the client pass, and every item the copy
// reads must be readable by the client (judged on the opened descriptors, see
// FdWalk::CopyOptions::reader). Internal to the helper.

#include "FdWalk.h"
#include "HelperPolicy.h"

#include <QString>

#include <optional>

namespace CopySource {

// The client as a reader: its user and its groups from the user database.
FdWalk::Reader readerFor(const HelperPolicy &policy);

struct Source
{
    FdWalk::Fd parent; // the folder that holds the source
    QString name;
};

// Opens the folder that holds `from` along its resolved form without
// following a link and judges the source by the place rules of a target, as
// given and where it really is. The one other place is the work folder of an
// update run: a folder "Quorvel-Update-…" of the client that nobody else can
// write, in which the app unpacks a download. Missing: "Quelle fehlt".
std::optional<QString> open(const QString &from, const HelperPolicy &policy, const FdWalk::Reader &reader,
                            Source *out);

} // namespace CopySource
