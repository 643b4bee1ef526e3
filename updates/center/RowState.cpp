/*
 * Gives an installing row's progress as a QVariant, invalid when unknown.
 */
#include "RowState.h"

#include <QVariant>

QVariant RowState::fractionVariant() const
{
    if (kind != Kind::installing)
        return {};
    const std::optional<double> f = step.fraction();
    return f ? QVariant(*f) : QVariant();
}

#include "moc_RowState.cpp"
