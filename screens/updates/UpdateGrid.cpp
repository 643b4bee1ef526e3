/*
 * Works out the column widths the rows share and the total they add up to. The lists of button
 * titles and badge texts are measured and the widest text, rounded up and padded, gives the
 * column. These widths sit in function-local statics, so the first call fixes them for the
 * process. The uninstall setting is read on each call instead, and UpdateGridQml signals its
 * change so that bound QML reads the total again.
 */
#include "UpdateGrid.h"

#include "Defaults.h"
#include "RecentCountdown.h"
#include "Typography.h"
#include "UpdateMechanism.h"
#include "UpdateVocabulary.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace {

qreal widestOf(const QStringList &texts, PelkamFont::TextStyle style, qreal fallback)
{
    if (texts.isEmpty())
        return fallback;
    qreal widest = 0;
    for (const QString &text : texts)
        widest = std::max(widest, TextMeasure::width(text, style, true));
    return std::ceil(widest);
}

} // namespace

namespace UpdateGrid {

QStringList buttonTitles()
{
    auto tr = [](const char *text) { return QCoreApplication::translate("UpdateGrid", text); };
    QStringList titles{tr("Was ist neu"),      tr("Überspringen"),      tr("Wieder anzeigen"), tr("In der App prüfen"),
                       tr("App öffnen"),       tr("Download-Seite"),    tr("Direkt-Download"), tr("Updater öffnen"),
                       tr("Neu starten"),      tr("Erneut versuchen"),  tr("Nicht beobachten"),
                       tr("Trotzdem installieren")};
    // These titles come from the kinds themselves, so a kind added to allCases() is measured
    // without a change here.
    for (const UpdateKind kind : UpdateKind::allCases())
        titles << kind.buttonTitle();
    return titles;
}

QStringList badgeTexts()
{
    using Kind = UpdateMechanism::Kind;
    // One sample for each label to be measured; only label() is read from them.
    const QList<UpdateMechanism> samples{
        UpdateMechanism::of(Kind::appStore),
        UpdateMechanism::sparkle(std::nullopt, std::nullopt),
        UpdateMechanism::of(Kind::squirrel),
        UpdateMechanism::of(Kind::microsoft),
        UpdateMechanism::of(Kind::google),
        UpdateMechanism::of(Kind::ownUpdater),
        UpdateMechanism::of(Kind::other),
        UpdateMechanism::managed(QStringLiteral("Setapp"), {}),
        UpdateMechanism::managed(QStringLiteral("Creative Cloud"), {}),
        UpdateMechanism::managed(QCoreApplication::translate("UpdateGrid", "JetBrains Toolbox"), {}),
    };
    QStringList texts;
    for (const UpdateMechanism &mechanism : samples)
        texts << mechanism.label();
    texts << QCoreApplication::translate("RecentUpdateRow", "App ist aktuell");
    for (const UpdateStatusPill pill : UpdateStatusPill::allCases())
        texts << pill.label();
    return texts;
}

qreal widestButton()
{
    // A widest title of 97.2 gives 98 + 24 + 4 = 126.
    static const qreal width = widestOf(buttonTitles(), PelkamFont::TextStyle::caption, 100) + 24 + 4;
    return width;
}

qreal widestBadge()
{
    static const qreal width = widestOf(badgeTexts(), PelkamFont::TextStyle::caption2, 80) + 22 + 2;
    return width;
}

qreal buttonWidth()
{
    // Buttons and badges share one width: with 126 for buttons and 110 for badges, both columns
    // take 126.
    return std::max(widestButton(), widestBadge());
}

qreal countdownWidth()
{
    // The widest of all the column shows, not one sample: "noch 24 Std."
    // outgrows "noch 59 Min." in some languages, and a cut one lost its start.
    static const qreal width = [] {
        // Measured with the last argument false, unlike the titles and badges. A widest text of
        // 61.3 gives 62 + 38 = 100.
        qreal widest = 0;
        for (const QString &text : RecentCountdown::shortTexts())
            widest = std::max(widest, TextMeasure::width(text, PelkamFont::TextStyle::caption, false));
        return std::ceil(widest) + 4 + 8 + 26;
    }();
    return width;
}

bool showsUninstall(const Defaults &defaults)
{
    const QVariant value = defaults.value(QStringLiteral("showsUninstallInUpdates"));
    // The type is checked first because toBool() also converts other types: a stored string "true"
    // would otherwise switch the shortcut on.
    return value.typeId() == QMetaType::Bool && value.toBool();
}

bool showsUninstall()
{
    return showsUninstall(Defaults::shared());
}

qreal totalWidth(bool showsUninstall)
{
    // With a countdown of 100 and buttons of 126 this is 100 + 126 + 378 + 40 = 644, or 688 with
    // the shortcut.
    return countdownWidth() + buttonWidth() + 3 * buttonWidth() + (showsUninstall ? 44 : 0) + 40;
}

qreal totalWidth()
{
    return totalWidth(showsUninstall());
}

} // namespace UpdateGrid

UpdateGridQml::UpdateGridQml(QObject *parent)
    : QObject(parent)
{
    // Other keys are ignored. One signal serves both properties, since the total width depends on
    // the same setting. With this object as context, the connection ends when it is destroyed.
    connect(&Defaults::shared(), &Defaults::changed, this, [this](const QString &key) {
        if (key == QLatin1String("showsUninstallInUpdates"))
            emit showsUninstallChanged();
    });
}

#include "moc_UpdateGrid.cpp"
