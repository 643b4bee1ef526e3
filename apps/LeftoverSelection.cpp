/*
 * Decides which leftovers start ticked, joining a stored setting with each one's confidence, and
 * returns the ticked ones as a set of ids.
 */
#include "LeftoverSelection.h"

#include "Defaults.h"

namespace LeftoverSelection {

bool preselectsLikely(const Defaults &defaults)
{
    const QVariant v = defaults.value(QStringLiteral("preselectsLikely"));
    // The type check comes first because toBool() alone would turn a stored number 1 into true.
    return v.typeId() == QMetaType::Bool && v.toBool();
}

bool preselectsLikely() { return preselectsLikely(Defaults::shared()); }

bool isPreselected(const Leftover &leftover, bool likely)
{
    return leftover.confidence != Leftover::Confidence::likely || likely;
}

QSet<QString> preselected(const QList<Leftover> &leftovers, bool likely)
{
    QSet<QString> out;
    for (const Leftover &l : leftovers) {
        if (isPreselected(l, likely))
            out.insert(l.id());
    }
    return out;
}

} // namespace LeftoverSelection
