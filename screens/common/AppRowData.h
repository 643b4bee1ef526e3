#pragma once

#include "AppRecords.h"

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

struct RemovalReport;

// What one AppRow shows of an installed application, every text finished:
// a list model hands one of these per row (a role holding an appRowData) and
// AppRow binds to it. Names and versions from the bundle are on one line with
// control characters escaped; `url` stays the exact path for actions.
class AppRowData
{
    Q_GADGET
    QML_VALUE_TYPE(appRowData)
    Q_PROPERTY(QString url MEMBER url FINAL)
    Q_PROPERTY(QString name MEMBER name FINAL)
    Q_PROPERTY(QString versionText MEMBER versionText FINAL)
    Q_PROPERTY(QString sizeText MEMBER sizeText FINAL)
    Q_PROPERTY(QString sizeTooltip MEMBER sizeTooltip FINAL)
    Q_PROPERTY(QString statusText MEMBER statusText FINAL)
    // "removal", "source" or "unknown" (QML reads the badge's kind here).
    Q_PROPERTY(QString statusKind READ statusKind FINAL)
    Q_PROPERTY(QString statusExplanation MEMBER statusExplanation FINAL)
    Q_PROPERTY(bool isRemoved MEMBER isRemoved FINAL)
    Q_PROPERTY(bool isBundleRemoved MEMBER isBundleRemoved FINAL)

public:
    // Which badge the row shows: a removal since the start, the source's
    // label, or "Unbekannt".
    enum class Status { removal, source, unknown };
    Q_ENUM(Status)

    QString url;
    QString name;
    QString versionText; // the version, or "–"; with the folder for a name listed twice
    QString sizeText; // file-style bytes, or "…" while unknown
    QString sizeTooltip;
    QString statusText;
    Status status = Status::unknown;
    QString statusExplanation;
    bool isRemoved = false; // a removal report exists: greyed
    bool isBundleRemoved = false; // the bundle itself went: struck through

    // `removal`: the report the app library keeps for the application while
    // its removal is not finished, or none.
    QString statusKind() const;

    // `showsFolder`: another listed application has the same name; the
    // version line then tells the folder the bundle lies in.
    static AppRowData make(const InstalledApp &app, const RemovalReport *removal = nullptr, bool showsFolder = false);

    bool operator==(const AppRowData &) const = default;
};
Q_DECLARE_METATYPE(AppRowData)
