/*
 * Loads the shipped font faces once per process and turns text styles or pixel sizes into fonts
 * and measured widths for C++ and QML. All font building goes through font(qreal, bool), which
 * triggers the registration by way of isAvailable(), so callers need no setup call. The measuring
 * functions take their metrics from those same fonts, and the QML class is a thin layer over these
 * functions.
 */
#include "Typography.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QMetaEnum>

#include <cmath>
#include <mutex>

namespace PelkamFont {

namespace {

std::once_flag g_once;
// Written only inside the call_once and read after it, so readers need no lock.
QString g_registered; // family of the shipped files; empty when none loaded
QString g_folder = QStringLiteral(":/fonts");

void registerOnce()
{
    for (const char *name : {"QuorvelRounded-Regular", "QuorvelRounded-Bold"}) {
        QFile file(QStringLiteral("%1/%2.ttf").arg(g_folder, QLatin1String(name)));
        // A face that cannot be read or parsed is skipped, so one may load without the other; the
        // first family found is kept.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const int id = QFontDatabase::addApplicationFontFromData(file.readAll());
        if (id < 0)
            continue;
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (!families.isEmpty() && g_registered.isEmpty())
            g_registered = families.constFirst();
    }
    // The shipped files keep their own family name; views ask for the app's.
    if (!g_registered.isEmpty())
        QFont::insertSubstitution(QString::fromLatin1(family), g_registered);
}

} // namespace

void setFontFolderForTesting(const QString &folder)
{
    g_folder = folder;
}

void registerFonts()
{
    std::call_once(g_once, registerOnce);
}

bool isAvailable()
{
    registerFonts();
    return !g_registered.isEmpty();
}

QString registeredFamily()
{
    registerFonts();
    return g_registered;
}

int size(TextStyle style)
{
    switch (style) {
    case TextStyle::largeTitle: return 30;
    case TextStyle::title: return 24;
    case TextStyle::title2: return 20;
    case TextStyle::title3: return 17;
    case TextStyle::headline: return 15;
    case TextStyle::subheadline: return 14;
    case TextStyle::body: return 15;
    case TextStyle::callout: return 14;
    case TextStyle::footnote: return 14;
    case TextStyle::caption: return 13;
    case TextStyle::caption2: return 12;
    }
    // Reached only by a value outside the enum, such as one cast from an int; it gets the body
    // size.
    return 15;
}

std::optional<TextStyle> styleFromName(const QString &name)
{
    bool ok = false;
    // ok turns false for a name that is no key, which tells a miss apart from a real value.
    const int v = QMetaEnum::fromType<TextStyle>().keyToValue(name.toLatin1().constData(), &ok);
    return ok ? std::optional<TextStyle>(TextStyle(v)) : std::nullopt;
}

int size(const QString &styleName)
{
    const auto style = styleFromName(styleName);
    return style ? size(*style) : 15;
}

QFont font(qreal pixelSize, bool bold)
{
    QFont f;
    if (isAvailable()) {
        f = QFont(QString::fromLatin1(family));
    } else {
        f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    }
    // At least 1, because setPixelSize refuses zero and negative sizes: 0.4 rounds to 0 and
    // becomes 1, while 13.5 becomes 14.
    f.setPixelSize(qMax(1, qRound(pixelSize)));
    f.setWeight(bold ? QFont::Bold : QFont::Normal);
    f.setItalic(false);
    // Unhinted metrics, so measured widths match what Qt Quick draws.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QFont font(TextStyle style, bool bold)
{
    // size() returns an int, which does not convert to the scoped enum, so this picks the qreal
    // overload instead of calling itself.
    return font(size(style), bold);
}

} // namespace PelkamFont

namespace TextMeasure {

qreal width(const QString &text, PelkamFont::TextStyle style, bool bold)
{
    if (text.isEmpty())
        return 0;
    const QFontMetricsF metrics(PelkamFont::font(style, bold));
    return std::ceil(metrics.horizontalAdvance(text));
}

qreal width(const QString &text, const QString &styleName, bool bold)
{
    const auto style = PelkamFont::styleFromName(styleName);
    // body is 15, the same size that size() gives an unknown name, so measured and drawn text
    // agree.
    return width(text, style.value_or(PelkamFont::TextStyle::body), bold);
}

} // namespace TextMeasure

TypographyQml::TypographyQml(QObject *parent)
    : QObject(parent)
{
    PelkamFont::registerFonts();
}

QString TypographyQml::familyName() const
{
    return QString::fromLatin1(PelkamFont::family);
}

QFont TypographyQml::font(const QString &style, bool bold, qreal letterSpacing) const
{
    QFont f = PelkamFont::font(PelkamFont::size(style), bold);
    if (letterSpacing != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return f;
}

QFont TypographyQml::sized(qreal pixelSize, bool bold) const
{
    return PelkamFont::font(pixelSize, bold);
}

qreal TypographyQml::width(const QString &text, const QString &style, bool bold) const
{
    return TextMeasure::width(text, style, bold);
}

qreal TypographyQml::widthIn(const QString &text, qreal pixelSize, bool bold) const
{
    if (text.isEmpty())
        return 0;
    // Rounds up like TextMeasure::width, but takes a free pixel size, which font() first rounds to
    // a whole one: 13.4 is measured at 13.
    return std::ceil(QFontMetricsF(PelkamFont::font(pixelSize, bold)).horizontalAdvance(text));
}

#include "moc_Typography.cpp"
