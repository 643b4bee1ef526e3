#pragma once

// The golden digest of the benchmark's clean: what a clean of the generated
// home removed and left, what its report counted and what went to the Trash,
// reduced to a few lines that do not depend on where the tree lies, the
// order of the run or the time. A faster clean must give the very same lines.

#include "CleanupItem.h"
#include "CleanupRunner.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace CleanDigest {

// The sizes of some paths that a digest can hold, and the allocated ones
// that only this file system gives, measured without the code under test.
struct Sizes
{
    qint64 logical = 0;   // bytes of the regular files below (each file once), folders not counted
    qint64 allocated = 0; // what du says the paths take, less the blocks of the named folders themselves
    bool present = false; // one of the paths exists
    bool measured = true; // du answered
};
// Files in `unsized` (physical paths) count with no bytes: their content,
// and so their length, varies from run to run.
Sizes sizesOf(const QStringList &paths, const QSet<QString> &unsized = {});

// One line per part: "<part> <summary> <sha256 of the part's sorted lines>".
// Nothing in them depends on the file system: sizes are logical ones, and
// the allocated bytes the report gives are compared with du in the same run
// instead (`allocated` below).
// `root` is the tree's system root (made relative in every path); `targets`
// the physical paths the clean was given, `before` their sizes before it;
// `trashed` the Trash locations the app recorded.
QStringList lines(const QString &root, const QStringList &targets, const Sizes &before,
                  const CleanupRunner::Report &report, const QStringList &trashed);

// The report's freed bytes against what du gave for the targets before the
// clean: empty when they agree, else why not.
QString allocated(const CleanupRunner::Report &report, const Sizes &before);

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
