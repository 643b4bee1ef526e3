#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The platform's named symbols ("trash", "checkmark.circle.fill", …) drawn from
// the bundled icon font. Every view asks by the symbol's name; a name missing
// from the table draws a visible placeholder, never an empty space.
namespace Symbols {

inline constexpr char family[] = "Material Design Icons";

// Registers the icon font from the app's resources. Idempotent, thread-safe.
void registerFont();
bool isFontAvailable();

// The glyph for a known symbol name.
std::optional<char32_t> glyph(const QString &name);
bool isKnown(const QString &name);
// The placeholder shown for unknown names (a question mark in a circle).
char32_t placeholder();
// Text to draw for a name: its glyph, or the placeholder.
QString text(const QString &name);
// Every name of the table, sorted.
QStringList names();

} // namespace Symbols

// QML face: Symbols.text("trash"), Symbols.family.
class SymbolsQml : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Symbols)
    QML_SINGLETON
    Q_PROPERTY(QString family READ familyName CONSTANT FINAL)

public:
    explicit SymbolsQml(QObject *parent = nullptr);
    QString familyName() const;
    Q_INVOKABLE QString text(const QString &name) const { return Symbols::text(name); }
    Q_INVOKABLE bool isKnown(const QString &name) const { return Symbols::isKnown(name); }
};
