#include "Symbols.h"

#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QResource>

#include <algorithm>
#include <iterator>
#include <mutex>

namespace Symbols {

namespace {

struct Entry
{
    const char *name;
    char32_t glyph;
};

// Symbol name -> code point in the Phosphor fonts (the icon's own name beside
// it). Where Phosphor has no icon of the same shape, the entry takes the one
// closest in look and meaning (sparkles: one sparkle, gearshape.2: one gear,
// wrench.and.screwdriver: a wrench, trash.circle.fill: a filled bin).
constexpr Entry kTable[] = {
    {"app", 0xE45E}, // square
    {"app.dashed", 0xE69A}, // selection
    {"applescript", 0xEB7A}, // scroll
    {"archivebox", 0xE00C}, // archive
    {"arrow.clockwise", 0xE036}, // arrow-clockwise
    {"arrow.down.app", 0xE06E}, // arrow-square-down
    {"arrow.down.circle", 0xE028}, // arrow-circle-down
    {"arrow.down.circle.fill", 0xE028}, // arrow-circle-down
    {"arrow.right", 0xE06C}, // arrow-right
    {"arrow.triangle.2.circlepath", 0xE094}, // arrows-clockwise
    {"arrow.up.forward.app", 0xE5DE}, // arrow-square-out
    {"arrow.up.left.and.arrow.down.right", 0xE0A6}, // arrows-out-simple
    {"arrow.up.right.square", 0xE07C}, // arrow-square-up-right
    {"arrow.uturn.backward", 0xE08A}, // arrow-u-up-left
    {"arrow.uturn.backward.circle", 0xE038}, // arrow-counter-clockwise
    {"bell", 0xE0CE}, // bell
    {"bell.badge.fill", 0xE5E8}, // bell-ringing
    {"bolt.fill", 0xE2DE}, // lightning
    {"book", 0xE0E6}, // book-open
    {"brain", 0xE74E}, // brain
    {"checkmark", 0xE182}, // check
    {"checkmark.circle", 0xE184}, // check-circle
    {"checkmark.circle.fill", 0xE184}, // check-circle
    {"checkmark.seal", 0xE606}, // seal-check
    {"checkmark.seal.fill", 0xE606}, // seal-check
    {"chevron.down", 0xE136}, // caret-down
    {"chevron.left", 0xE138}, // caret-left
    {"chevron.left.forwardslash.chevron.right", 0xE1BC}, // code
    {"chevron.right", 0xE13A}, // caret-right
    {"chevron.up", 0xE13C}, // caret-up
    {"circle", 0xE18A}, // circle
    {"circle.dotted", 0xE602}, // circle-dashed
    {"circle.lefthalf.filled", 0xE18C}, // circle-half
    {"clock", 0xE19A}, // clock
    {"clock.arrow.circlepath", 0xE1A0}, // clock-counter-clockwise
    {"cpu", 0xE610}, // cpu
    {"cube.box", 0xE1DA}, // cube
    {"doc", 0xE230}, // file
    {"doc.on.doc", 0xE1CA}, // copy
    {"doc.text", 0xE23A}, // file-text
    {"ellipsis", 0xE1FE}, // dots-three
    {"envelope", 0xE218}, // envelope-simple
    {"exclamationmark", 0xEE44}, // exclamation-mark
    {"exclamationmark.bubble", 0xE16C}, // chat-circle-dots
    {"exclamationmark.circle.fill", 0xE4E2}, // warning-circle
    {"exclamationmark.triangle", 0xE4E0}, // warning
    {"exclamationmark.triangle.fill", 0xE4E0}, // warning
    {"externaldrive", 0xE29E}, // hard-drive
    {"eye", 0xE220}, // eye
    {"filemenu.and.selection", 0xE7C8}, // cursor-click
    {"flame", 0xE624}, // flame
    {"folder", 0xE24A}, // folder
    {"gearshape", 0xE270}, // gear
    {"gearshape.2", 0xE272}, // gear-six
    {"globe", 0xE288}, // globe
    {"hammer", 0xE80E}, // hammer
    {"hand.raised", 0xE57E}, // hand-palm
    {"info.circle", 0xE2CE}, // info
    {"info.circle.fill", 0xE2CE}, // info
    {"internaldrive", 0xE29E}, // hard-drive
    {"ipad.and.iphone", 0xEBA4}, // devices
    {"iphone", 0xE1E0}, // device-mobile
    {"keyboard", 0xE2D8}, // keyboard
    {"leaf", 0xE2DA}, // leaf
    {"leaf.fill", 0xE2DA}, // leaf
    {"list.bullet.rectangle", 0xE0A8}, // article
    {"lock", 0xE308}, // lock-simple
    {"lock.fill", 0xE308}, // lock-simple
    {"lock.shield", 0xE40C}, // shield-check
    {"macwindow", 0xE5DA}, // app-window
    {"magnifyingglass", 0xE30C}, // magnifying-glass
    {"memorychip", 0xE9C4}, // memory
    {"minus", 0xE32A}, // minus
    {"minus.circle", 0xE32C}, // minus-circle
    {"moon.fill", 0xE330}, // moon
    {"moon.zzz", 0xE58E}, // moon-stars
    {"moon.zzz.fill", 0xE58E}, // moon-stars
    {"network", 0xEDDE}, // network
    {"paintpalette", 0xE6C8}, // palette
    {"paperclip", 0xE39A}, // paperclip
    {"party.popper.fill", 0xE81A}, // confetti
    {"pause.fill", 0xE39E}, // pause
    {"person", 0xE4C2}, // user
    {"play.fill", 0xE3D0}, // play
    {"plus", 0xE3D4}, // plus
    {"power", 0xE3DA}, // power
    {"powerplug", 0xE946}, // plug
    {"puzzlepiece.extension", 0xE596}, // puzzle-piece
    {"questionmark.circle", 0xE3E8}, // question
    {"rectangle.compress.vertical", 0xE532}, // arrows-in-line-vertical
    {"shield", 0xE40A}, // shield
    {"shippingbox", 0xE390}, // package
    {"shippingbox.and.arrow.backward", 0xEE54}, // box-arrow-up
    {"slider.horizontal.3", 0xE434}, // sliders-horizontal
    {"sparkles", 0xE6A2}, // sparkle
    {"speedometer", 0xE628}, // gauge
    {"square", 0xE45E}, // square
    {"square.and.arrow.down.on.square", 0xE010}, // tray-arrow-down
    {"square.grid.2x2", 0xE464}, // squares-four
    {"star.fill", 0xE46A}, // star
    {"stethoscope", 0xE7EA}, // stethoscope
    {"stop.fill", 0xE46C}, // stop
    {"sun.max.fill", 0xE472}, // sun
    {"terminal", 0xEAE8}, // terminal-window
    {"trash", 0xE4A6}, // trash
    {"trash.circle.fill", 0xE4A6}, // trash
    {"wand.and.sparkles", 0xE6B6}, // magic-wand
    {"wrench.and.screwdriver", 0xE5D4}, // wrench
    {"xmark", 0xE4F6}, // x
    {"xmark.bin", 0xE4A8}, // trash-simple
    {"xmark.circle.fill", 0xE4F8}, // x-circle
};

constexpr char32_t kPlaceholder = 0xE650; // placeholder

struct FaceFile
{
    Face face;
    const char *family;
    const char *file;
};

constexpr FaceFile kFaces[] = {
    {Face::thin, "Phosphor-Thin", ":/fonts/Phosphor-Thin.ttf"},
    {Face::light, "Phosphor-Light", ":/fonts/Phosphor-Light.ttf"},
    {Face::regular, "Phosphor", ":/fonts/Phosphor-Regular.ttf"},
    {Face::bold, "Phosphor-Bold", ":/fonts/Phosphor-Bold.ttf"},
    {Face::fill, "Phosphor-Fill", ":/fonts/Phosphor-Fill.ttf"},
};

const QHash<QString, char32_t> &table()
{
    static const QHash<QString, char32_t> hash = [] {
        QHash<QString, char32_t> h;
        for (const Entry &e : kTable)
            h.insert(QString::fromLatin1(e.name), e.glyph);
        return h;
    }();
    return hash;
}

std::once_flag g_once;
bool g_available = false;

} // namespace

void registerFont()
{
    std::call_once(g_once, [] {
        int registered = 0;
        for (const FaceFile &f : kFaces) {
            // Registered where the bytes lie: a copy of the five faces would
            // page in all of them before the first frame, where the font
            // database reads only their names.
            const QResource resource(QString::fromLatin1(f.file));
            QByteArray data;
            if (resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression)
                data = QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()), resource.size());
            else if (QFile file(QString::fromLatin1(f.file)); file.open(QIODevice::ReadOnly))
                data = file.readAll();
            if (!data.isEmpty() && QFontDatabase::addApplicationFontFromData(data) >= 0)
                ++registered;
        }
        g_available = registered == int(std::size(kFaces));
    });
}

bool isFontAvailable()
{
    registerFont();
    return g_available;
}

QString family(Face face)
{
    for (const FaceFile &f : kFaces)
        if (f.face == face)
            return QString::fromLatin1(f.family);
    return QString::fromLatin1(kFaces[2].family);
}

Face face(const QString &name, const QString &weight)
{
    if (name.endsWith(QLatin1String(".fill")) || name.endsWith(QLatin1String(".filled")))
        return Face::fill;
    const QString w = weight.toLower();
    if (w == QLatin1String("ultralight") || w == QLatin1String("thin"))
        return Face::thin;
    if (w == QLatin1String("light"))
        return Face::light;
    if (w == QLatin1String("semibold") || w == QLatin1String("bold") || w == QLatin1String("heavy")
        || w == QLatin1String("black"))
        return Face::bold;
    return Face::regular;
}

std::optional<char32_t> glyph(const QString &name)
{
    const auto it = table().constFind(name);
    if (it == table().cend())
        return std::nullopt;
    return *it;
}

bool isKnown(const QString &name)
{
    return table().contains(name);
}

char32_t placeholder()
{
    return kPlaceholder;
}

QString text(const QString &name)
{
    const char32_t g = glyph(name).value_or(kPlaceholder);
    return QString::fromUcs4(&g, 1);
}

QStringList names()
{
    QStringList out = table().keys();
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace Symbols

SymbolsQml::SymbolsQml(QObject *parent)
    : QObject(parent)
{
    Symbols::registerFont();
}

QString SymbolsQml::familyName() const
{
    return Symbols::family(Symbols::Face::regular);
}

#include "moc_Symbols.cpp"
