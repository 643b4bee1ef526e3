/*
 * Builds the plain maps that settings pages hand on as sections, rows and options. Each builder
 * fills in its whole set of keys, and callers then overwrite single entries, as numberRow does
 * with the options. The functions for stored settings read from Defaults but never write to it, so
 * a fallback is shown without being saved.
 */
#include "SettingsRows.h"

#include "Defaults.h"

QVariantMap SettingsRows::section(const QString &header, const QVariantList &rows, const QString &footer,
                                  const QString &anchor)
{
    // Parts that a section may lack altogether (card, accordion, footer action) are invalid
    // variants, while missing texts are empty strings. A page that wants a card sets that entry
    // afterwards.
    return {{QStringLiteral("header"), header},    {QStringLiteral("rows"), rows},
            {QStringLiteral("footer"), footer},    {QStringLiteral("headerAnchor"), QString()},
            {QStringLiteral("anchor"), anchor},    {QStringLiteral("footerAction"), QVariant()},
            {QStringLiteral("badge"), QString()},  {QStringLiteral("card"), QVariant()},
            {QStringLiteral("accordion"), QVariant()}};
}

QVariantMap SettingsRows::row(const QString &kind, const QString &key, const QString &title, const QVariant &value,
                              const QString &detail, bool enabled)
{
    return {{QStringLiteral("kind"), kind},   {QStringLiteral("key"), key},
            {QStringLiteral("title"), title}, {QStringLiteral("detail"), detail},
            {QStringLiteral("value"), value}, {QStringLiteral("enabled"), enabled},
            {QStringLiteral("options"), QVariantList()}, {QStringLiteral("tone"), QString()},
            {QStringLiteral("numeric"), false},          {QStringLiteral("symbol"), QString()},
            {QStringLiteral("anchor"), QString()}};
}

QVariantMap SettingsRows::option(const QVariant &value, const QString &title)
{
    return {{QStringLiteral("value"), value}, {QStringLiteral("title"), title}};
}

QVariantMap SettingsRows::accordion(const QString &title, const QString &text)
{
    return {{QStringLiteral("title"), title}, {QStringLiteral("text"), text}};
}

bool SettingsRows::flag(const Defaults &defaults, const QString &key, bool fallback)
{
    // Only a real boolean counts. A stored number 1 or text "true" is not converted; it gives the
    // fallback, just like a missing value.
    const QVariant v = defaults.value(key);
    return v.typeId() == QMetaType::Bool ? v.toBool() : fallback;
}

QVariantMap SettingsRows::toggle(const Defaults &defaults, const QString &key, const QString &title, bool fallback)
{
    return row(QStringLiteral("switch"), key, title, flag(defaults, key, fallback));
}

QVariantMap SettingsRows::numberRow(const Defaults &defaults, const QString &key, const QString &title, int fallback,
                                    const QList<std::pair<int, QString>> &choices)
{
    const QVariant stored = defaults.value(key);
    bool isNumber = false;
    int current = fallback;
    // Three outcomes are possible. A stored 12 gives 12; nothing stored leaves the fallback and
    // counts as a number; a stored text leaves isNumber false.
    switch (stored.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        current = stored.toInt(&isNumber);
        break;
    default:
        isNumber = !stored.isValid();
    }
    QVariantList options;
    for (const auto &[value, label] : choices)
        options << option(value, label);
    // An invalid value means that no choice is marked. This keeps a stored value of the wrong type
    // from looking like the fallback.
    QVariantMap r = row(QStringLiteral("choice"), key, title, isNumber ? QVariant(current) : QVariant());
    r[QStringLiteral("options")] = options;
    r[QStringLiteral("numeric")] = true;
    return r;
}
