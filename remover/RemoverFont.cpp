/*
 * Registers two embedded font files with Qt and puts their family on a window. family() loads them
 * in a static initialiser, so a failed attempt is not repeated either, and the first call needs a
 * running QGuiApplication.
 */
#include "RemoverFont.h"

#include <QFile>
#include <QFontDatabase>
#include <QString>
#include <QWidget>

namespace {
// The app's body text (14 logical pixels for its rows and captions).
constexpr int kBodyPixels = 14;
} // namespace

namespace RemoverFont {

QString family()
{
    static const QString registered = [] {
        QString name;
        for (const char *face : {"QuorvelRounded-Regular", "QuorvelRounded-Bold"}) {
            QFile file(QStringLiteral(":/remover/fonts/%1.ttf").arg(QLatin1String(face)));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const int id = QFontDatabase::addApplicationFontFromData(file.readAll());
            const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
            // Both faces are registered, but the first family name found stands. The bold file
            // names the family only when the regular one yields none.
            if (name.isEmpty() && !families.isEmpty())
                name = families.constFirst();
        }
        return name;
    }();
    return registered;
}

void apply(QWidget *window)
{
    const QString name = family();
    if (!window || name.isEmpty())
        return;
    QFont font = window->font();
    font.setFamily(name);
    font.setPixelSize(kBodyPixels);
    window->setFont(font);
}

} // namespace RemoverFont
