/*
 * Reads an app bundle's version and build from its Info.plist and decides whether one bundle is
 * newer than another.
 */
#include "UpdateSafety.h"

#include "PropertyList.h"
#include "VersionNumber.h"

namespace UpdateSafety {

namespace {

std::optional<QString> text(const QVariantMap &info, const QString &key)
{
    const QVariant v = info.value(key);
    return v.typeId() == QMetaType::QString ? std::optional<QString>(v.toString()) : std::nullopt;
}

} // namespace

QString BundleVersion::shown() const { return version.value_or(build.value_or(QStringLiteral("–"))); }

BundleVersion bundleVersion(const QString &bundle)
{
    const std::optional<QVariantMap> info = PropertyList::readDictionary(bundle + QStringLiteral("/Contents/Info.plist"));
    // Without a readable plist both fields stay empty, and isNewer() then answers false.
    if (!info)
        return {};
    return {text(*info, QStringLiteral("CFBundleShortVersionString")), text(*info, QStringLiteral("CFBundleVersion"))};
}

// The version decides if both parse and differ; otherwise the builds do. Version 2.0 build 5 beats
// 1.9 build 90, and also 2.0 build 4.
bool isNewer(const BundleVersion &candidate, const BundleVersion &installed)
{
    const auto nv = VersionNumber::parse(candidate.version);
    const auto iv = VersionNumber::parse(installed.version);
    if (nv && iv && *nv != *iv)
        return *iv < *nv;
    const auto nb = VersionNumber::parse(candidate.build);
    const auto ib = VersionNumber::parse(installed.build);
    return nb && ib && *ib < *nb;
}

} // namespace UpdateSafety
