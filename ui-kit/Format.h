#pragma once

#include <QDateTime>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The short display forms that every screen uses for paths and points in time.
namespace Format {

// A path for display: inside the home folder it begins with "~"; anything
// else is returned exactly as given. A leading "/private/" is ignored when
// comparing with the home folder (macOS links /var and /tmp there).
QString path(const QString &path, const QString &home);
QString path(const QString &path); // against Paths::home()
QString path(const QUrl &url);

// A byte count in file style (decimal units, 10^9 per GB): "0 Byte",
// "12 KB", "1,5 MB", "1,23 GB"; in English "Zero KB", "512 bytes", "1.5 MB".
// Negative counts keep their sign.
QString bytes(qint64 bytes);

// "unbekannt" for no date, "gerade eben" within 60 s of `now` either way,
// else the date relative to `now` in whole, fully spelled-out units of the
// locale's language ("vor 3 Tagen", "in 2 Stunden", "3 days ago").
QString relativeDate(const std::optional<QDateTime> &date, const QDateTime &now, const QLocale &locale);
// Relative to the current time, in the interface language's locale.
QString relativeDate(const std::optional<QDateTime> &date);

// Date patterns of `locale` for QLocale::toString: the numeric style with a
// four-digit year ("dd.MM.yyyy", "M/d/yyyy"), and the abbreviated style
// with the short month name and no weekday ("d. MMM yyyy", "MMM d, yyyy").
QString numericDatePattern(const QLocale &locale);
QString abbreviatedDatePattern(const QLocale &locale);

// The short name of a month (1…12) as the locale writes it; English always
// takes three letters ("Sep"), where Qt's British-derived data (en_GB, and
// en_CA, the English texts' locale on a system that names none) write "Sept".
QString shortMonthName(int month, const QLocale &locale);
// locale.toString() with the short month name ("MMM") of shortMonthName().
QString date(const QDate &day, const QString &pattern, const QLocale &locale);
QString date(const QDateTime &moment, const QString &pattern, const QLocale &locale);

// Upper case by the rules of the interface language ("ß" becomes "SS").
QString upper(const QString &text, const QLocale &locale);
QString upper(const QString &text);

} // namespace Format

// QML face: Format.path(text), Format.bytes(count), Format.relativeDate(date) (undefined or an
// invalid date gives "unbekannt").
class FormatQml : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Format)
    QML_SINGLETON

public:
    explicit FormatQml(QObject *parent = nullptr)
        : QObject(parent)
    {
    }
    Q_INVOKABLE QString path(const QString &path) const { return Format::path(path); }
    Q_INVOKABLE QString relativeDate(const QVariant &date) const;
    Q_INVOKABLE QString bytes(double bytes) const { return Format::bytes(qint64(bytes)); }
    Q_INVOKABLE QString upper(const QString &text) const { return Format::upper(text); }
};
