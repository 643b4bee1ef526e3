#pragma once

#include <QtGlobal>

// The fixed widths of the findings table's three trailing columns, measured
// once per process in the shipped face (a later language change keeps them),
// so that header and rows of every card line up. Thread-safe.
namespace CleanupColumns {

// "Im Finder zeigen", "Jetzt prüfen", "Protokoll" (caption bold) + 28.
qreal button();
// The four status labels (caption2 bold) + 26.
qreal status();
// "999,9 MB" (caption) + 12.
qreal size();

} // namespace CleanupColumns
