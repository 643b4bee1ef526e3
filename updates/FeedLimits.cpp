/*
 * Words the German reasons for refusing an update feed. Six of the functions put the matching
 * constant from the header into their text, so a changed limit reaches the message without
 * touching the wording. The %L1 marker formats the number by the default locale, so 10000 reads
 * 10.000 under a German one. A refusal for declarations has no limit to show and takes no number.
 */
#include "FeedLimits.h"

#include <QCoreApplication>

namespace FeedLimits {

QString tooDeep()
{
    return QCoreApplication::translate("FeedLimits", "Der Update-Feed der App ist tiefer als %L1 Ebenen verschachtelt und wurde "
                                                     "nicht gelesen.")
        .arg(maxDepth);
}

QString tooManyItems()
{
    return QCoreApplication::translate("FeedLimits", "Der Update-Feed der App hat mehr als %L1 Einträge und wurde nicht gelesen.")
        .arg(maxItems);
}

QString fieldTooLong()
{
    return QCoreApplication::translate("FeedLimits", "Der Update-Feed der App enthält einen Wert mit mehr als %L1 Zeichen und "
                                                     "wurde nicht gelesen.")
        .arg(maxField);
}

QString tooMuchText()
{
    return QCoreApplication::translate("FeedLimits", "Der Update-Feed der App enthält mehr als %L1 Zeichen an Angaben und wurde "
                                                     "nicht gelesen.")
        .arg(maxText);
}

QString pieceTooLarge()
{
    // The limit is kept in bytes but shown in MB: 4194304 / 1048576 gives 4. The division is
    // whole, so a fraction would be dropped.
    return QCoreApplication::translate("FeedLimits", "Der Update-Feed der App enthält einen Abschnitt von mehr als %L1 MB am Stück "
                                                     "und wurde nicht gelesen.")
        .arg(maxPiece / (1024 * 1024));
}

QString tooManyAttributes()
{
    return QCoreApplication::translate("FeedLimits", "Der Update-Feed der App enthält ein Element mit mehr als %L1 Attributen und "
                                                     "wurde nicht gelesen.")
        .arg(maxAttributes);
}

QString declarations()
{
    return QCoreApplication::translate("FeedLimits", "Der Update-Feed der App bringt eigene Deklarationen (Entitäten) mit und wurde "
                                                     "nicht gelesen.");
}

} // namespace FeedLimits
