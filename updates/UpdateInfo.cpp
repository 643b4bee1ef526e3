/*
 * Turns the gathered facts about one application into the single step offered to the user, and
 * converts update sources to display labels and to stable text and back. The action is chosen by
 * order: the first condition that holds wins, so moving a branch changes what is offered.
 */
#include "UpdateInfo.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaEnum>

std::optional<UpdateInfo::Action> UpdateInfo::action() const
{
    if (mechanism.kind == UpdateMechanism::Kind::appStore && storeURL)
        return Action{ActionKind::openAppStore, *storeURL};
    // An informational item or an unsuitable file falls through, so a Sparkle application whose
    // item points to setup.exe gets updateInApp instead.
    if (sparkleItem && sparkleItem->downloadURL && !sparkleItem->isInformational
        && isDirectlyInstallable(*sparkleItem))
        return Action{ActionKind::install, {}};
    if (mechanism.hasOwnUpdater())
        return Action{ActionKind::updateInApp, {}};
    // Reached only without an updater of its own; an appStore application lacking a storeURL also
    // lands here.
    if (const std::optional<QUrl> page = webAddress(downloadPage))
        return Action{ActionKind::openWebsite, *page};
    if (const std::optional<QUrl> page = webAddress(homepage))
        return Action{ActionKind::openWebsite, *page};
    return std::nullopt;
}

std::optional<QUrl> UpdateInfo::webAddress(const std::optional<QUrl> &address)
{
    if (!address || !address->isValid())
        return std::nullopt;
    const QString scheme = address->scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return std::nullopt;
    return address;
}

bool UpdateInfo::isDirectlyInstallable(const SparkleItem &item)
{
    if (!item.downloadURL)
        return false;
    if (item.installationType == QStringLiteral("package")
        || item.installationType == QStringLiteral("interactive-package"))
        return true;
    const QString name = QFileInfo(item.downloadURL->path()).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    // A name without a dot says nothing about its type and is accepted.
    if (dot < 0)
        return true;
    // Only the last suffix counts: App-1.2.tar.gz gives gz and passes, while App-1.2 gives 2 and
    // is rejected.
    static const QStringList known = {"dmg", "zip", "tar", "tgz", "gz", "bz2", "xz", "pkg", "mpkg"};
    return known.contains(name.mid(dot + 1).toLower());
}

QString UpdateInfo::label(Source source)
{
    switch (source) {
    case Source::appStore: return QCoreApplication::translate("UpdateInfo", "App Store");
    case Source::sparkle: return QCoreApplication::translate("UpdateInfo", "Update-Server des Herstellers");
    case Source::appFeed: return QCoreApplication::translate("UpdateInfo", "Update-Feed der App (electron-updater)");
    case Source::homebrew: return QCoreApplication::translate("UpdateInfo", "Homebrew-Datenbank");
    case Source::none: break;
    }
    return QStringLiteral("–");
}

QString UpdateInfo::rawValue(Source source)
{
    // The text is the enumerator's own name, such as homebrew, so renaming an enumerator changes
    // it and sourceFromRawValue() no longer recognises the old text.
    return QString::fromLatin1(QMetaEnum::fromType<Source>().valueToKey(int(source)));
}

std::optional<UpdateInfo::Source> UpdateInfo::sourceFromRawValue(const QString &raw)
{
    bool ok = false;
    const int value = QMetaEnum::fromType<Source>().keyToValue(raw.toLatin1().constData(), &ok);
    if (!ok)
        return std::nullopt;
    return Source(value);
}

#include "moc_UpdateInfo.cpp"
