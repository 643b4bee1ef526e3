#pragma once

#include "AppRecords.h"
#include "LeftoverMatch.h"

#include <QFuture>
#include <QList>

// What, besides its bundle, belongs to an installed application: entries of
// the Library folders, launch items, helper tools, files of its installer
// packages and their receipts, each with a kind, confidence and German reason.
namespace LeftoverFinder {

// The records for `app`, merged, filtered by the safety policy, measured and
// sorted (kind, confidence, path). `all` is every installed application (it
// may hold `app`). Never fails: what cannot be read is not found. Blocks
// (pkgutil runs, size walks); any thread but the GUI thread.
QList<Leftover> find(const InstalledApp &app, const QList<InstalledApp> &all);

// find() on a worker thread.
QFuture<QList<Leftover>> findAsync(const InstalledApp &app, const QList<InstalledApp> &all);

// The records of the application's installer packages (receipts, package
// folders and files). `existing` are the records found before.
QList<Leftover> receiptLeftovers(const InstalledApp &app, const QList<Leftover> &existing);

} // namespace LeftoverFinder
