#pragma once

#include "CleanupItem.h"
#include "ItemIdentity.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

#include <sys/types.h>

// What a cache tool's question covered: every item of the findings it
// measured, each with its identity and state at that moment. The removal
// takes only those items, judged again one by one right before each goes;
// whatever arrived later or changed meanwhile stays, and so does the folder
// that holds it. No walk leaves the file system of the finding it started at.
// Blocking; called on worker threads.
namespace DevCacheCover {

struct Item
{
    QByteArray path; // physical path
    ItemIdentity seen;
    qint64 mtimeNs = 0; // the content time, beside the status time of `seen`
    qint64 bytes = 0; // allocated bytes, 0 for a second name of a file already counted
    int target = 0;   // index into the finding's targets
};

// One finding as the question saw it: its targets, each root first and every
// item below it in walk order.
struct Finding
{
    QString id;
    QString title;
    QString bundleID;  // the application that must not run, if any
    bool safe = false; // blocked otherwise
    QStringList targets;
    QList<Item> items;
    qint64 bytes = 0; // what the question names for it
};

// Measures the findings as they are now.
QList<Finding> take(const QList<CleanupItem> &findings);

struct Result
{
    qint64 freed = 0; // allocated bytes of what went (a file only with its last name)
    int count = 0;    // findings of which something went
    int kept = 0;     // items found in the findings that were not covered or had changed
    int otherVolumes = 0; // volumes mounted inside a finding, left as they are
    QStringList keptWhole; // why a target that is itself a mount was left whole, one sentence each
};

using Progress = std::function<void(int done, int all)>;

// Removes what `covered` holds of the findings whose targets are in
// `safeNow` (what a scan right before the step still offers as safe).
Result remove(const QList<Finding> &covered, const QSet<QString> &safeNow, const Progress &progress = {});

} // namespace DevCacheCover
