#pragma once

// The golden digest of the benchmark's clean: what a clean of the generated
// home removed and left, what its report counted and what went to the Trash,
// reduced to a few lines that do not depend on where the tree lies, the
// order of the run or the time. A faster clean must give the very same lines.

#include "CleanupItem.h"
#include "CleanupRunner.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace CleanDigest {

// One line per part: "<part> <summary> <sha256 of the part's sorted lines>".
// `root` is the tree's system root (made relative in every path); `targets`
// the physical paths the clean was given; `trashed` the Trash locations the
// app recorded.
QStringList lines(const QString &root, const QStringList &targets, const CleanupRunner::Report &report,
                  const QStringList &trashed);

struct Check
{
    bool known = false;        // the golden file holds lines for this size
    QStringList differingParts; // empty: equal
};

// Compares with the block of `files` in the golden file.
Check compare(const QString &goldenFile, int files, const QStringList &lines);

// Adds or replaces the block of `files`; false when the file cannot be written.
bool write(const QString &goldenFile, int files, const QStringList &lines);

} // namespace CleanDigest
