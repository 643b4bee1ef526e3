/*
 * Supplies the translated sentences for refused property lists from one place, so that a reason
 * reads the same whichever reader reports it.
 */
#pragma once

#include "PlistCoding.h"

#include <QCoreApplication>
#include <QString>

// The German reasons both property-list readers give for a refused file.
namespace PlistReasons {

inline QString unreadable()
{
    return QCoreApplication::translate("PlistCoding", "Die Eigenschaftsliste ist nicht lesbar.");
}

inline QString tooDeep()
{
    // The limit is inserted after the lookup, so the source text stays the same when maxDepth
    // changes; %L1 formats the number by locale.
    return QCoreApplication::translate("PlistCoding", "Die Eigenschaftsliste ist tiefer als %L1 Ebenen verschachtelt "
                                                      "und wurde nicht gelesen.")
        .arg(PlistCoding::maxDepth);
}

inline QString unknownEncoding()
{
    return QCoreApplication::translate("PlistCoding", "Die Eigenschaftsliste ist in einer Zeichenkodierung geschrieben, "
                                                      "die nicht gelesen werden kann, und wurde nicht gelesen.");
}

} // namespace PlistReasons
