#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The platform's named symbols ("trash", "checkmark.circle.fill", …) drawn from
// the bundled Phosphor icon fonts. Every view asks by the symbol's name; a name
// missing from the table draws a visible placeholder, never an empty space.
// The platform draws a symbol at a weight (ultralight … black) and as outline
// or `.fill`: the weight picks one of five faces, a `.fill` name the Fill face.
// The faces share one code point per icon, so the table holds one glyph a name.
namespace Symbols {

enum class Face { thin, light, regular, bold, fill };

// Registers the five faces from the app's resources. Idempotent, thread-safe.
void registerFont();
// True when every face is registered.
bool isFontAvailable();

// The family name of a face ("Phosphor", "Phosphor-Fill", …).
QString family(Face face);
// The face for a symbol at a weight named as the platform names it
// ("ultralight", "thin", "light", "regular", "medium", "semibold", "bold",
// "heavy", "black"; any case; unknown or empty counts as regular). Names
// ending in ".fill" or ".filled" always take the Fill face.
Face face(const QString &name, const QString &weight = QString());

// The glyph for a known symbol name.
std::optional<char32_t> glyph(const QString &name);
bool isKnown(const QString &name);
// The placeholder shown for unknown names (Phosphor's own placeholder: a
// crossed-out square), different from every glyph of the table.
char32_t placeholder();
// Text to draw for a name: its glyph, or the placeholder.
QString text(const QString &name);
// Every name of the table, sorted.
QStringList names();

} // namespace Symbols

// QML face: Symbols.text("trash"), Symbols.familyFor("trash", "light").
class SymbolsQml : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Symbols)
    QML_SINGLETON
    // The regular face.
    Q_PROPERTY(QString family READ familyName CONSTANT FINAL)

public:
    explicit SymbolsQml(QObject *parent = nullptr);
    QString familyName() const;
    Q_INVOKABLE QString text(const QString &name) const { return Symbols::text(name); }
    Q_INVOKABLE bool isKnown(const QString &name) const { return Symbols::isKnown(name); }
    Q_INVOKABLE QString familyFor(const QString &name, const QString &weight) const
    {
        return Symbols::family(Symbols::face(name, weight));
    }
};
