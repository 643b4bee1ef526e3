#pragma once

#include <QFont>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The app's one rounded typeface, "QuorvelRounded", in a regular and a bold
// face, at a fixed size per text style. Sizes are logical pixels (the
// platform's points), so QML and C++ set them with setPixelSize.
namespace PelkamFont {
Q_NAMESPACE

enum class TextStyle {
    largeTitle,
    title,
    title2,
    title3,
    headline,
    subheadline,
    body,
    callout,
    footnote,
    caption,
    caption2,
};
Q_ENUM_NS(TextStyle)

inline constexpr char family[] = "QuorvelRounded";

// Registers the two faces from the app's resources under the family name.
// Idempotent and thread-safe; a missing face is skipped silently.
void registerFonts();
// Where the two faces are read from (default ":/fonts"); only takes effect
// before the first registration (tests of the fallback).
void setFontFolderForTesting(const QString &folder);
// True when the family resolves to the shipped typeface.
bool isAvailable();
// The family of the shipped files as the font database knows them.
QString registeredFamily();

// The size table: largeTitle 30, title 24, title2 20, title3 17, headline 15,
// subheadline 14, body 15, callout 14, footnote 14, caption 13, caption2 12.
int size(TextStyle style);
// A style by name ("caption2"); nothing for an unknown name.
std::optional<TextStyle> styleFromName(const QString &name);
// The size of a style by name; any other name gives 15.
int size(const QString &styleName);

// The font for a style; the system font of that size (bold when asked) when
// the family is not available.
QFont font(TextStyle style, bool bold);
QFont font(qreal pixelSize, bool bold);

} // namespace PelkamFont

namespace TextMeasure {
// Width of `text` on one line in PelkamFont::font(style, bold), rounded up to
// the next whole point. 0 for an empty text.
qreal width(const QString &text, PelkamFont::TextStyle style, bool bold);
qreal width(const QString &text, const QString &styleName, bool bold);
} // namespace TextMeasure

// QML face of the typography: Typography.font("caption", true),
// Typography.sized(13, true), Typography.width(text, "caption", true).
class TypographyQml : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Typography)
    QML_SINGLETON
    Q_PROPERTY(QString family READ familyName CONSTANT FINAL)
    Q_PROPERTY(bool available READ available CONSTANT FINAL)

public:
    explicit TypographyQml(QObject *parent = nullptr);

    QString familyName() const;
    bool available() const { return PelkamFont::isAvailable(); }

    Q_INVOKABLE QFont font(const QString &style, bool bold = false, qreal letterSpacing = 0) const;
    Q_INVOKABLE QFont sized(qreal pixelSize, bool bold = false) const;
    Q_INVOKABLE int size(const QString &style) const { return PelkamFont::size(style); }
    Q_INVOKABLE qreal width(const QString &text, const QString &style, bool bold = false) const;
    Q_INVOKABLE qreal widthIn(const QString &text, qreal pixelSize, bool bold = false) const;
};
