#include "Symbols.h"

#include <QFile>
#include <QFontDatabase>
#include <QHash>

#include <algorithm>
#include <mutex>

namespace Symbols {

namespace {

struct Entry
{
    const char *name;
    char32_t glyph;
};

// Symbol name -> code point in the icon font (its own icon name beside it).
// Names the icon font has no close match for borrow the nearest meaning.
constexpr Entry kTable[] = {
    {"app", 0xF614}, // application
    {"app.dashed", 0xF485}, // select
    {"archivebox", 0xF03C}, // archive
    {"arrow.clockwise", 0xF450}, // refresh
    {"arrow.down.app", 0xF1DA}, // download
    {"arrow.down.circle", 0xF048}, // arrow-down-bold-circle-outline
    {"arrow.down.circle.fill", 0xF047}, // arrow-down-bold-circle
    {"arrow.right", 0xF054}, // arrow-right
    {"arrow.triangle.2.circlepath", 0xF06A}, // autorenew
    {"arrow.up.forward.app", 0xF3CB}, // open-in-app
    {"arrow.up.left.and.arrow.down.right", 0xF616}, // arrow-expand
    {"arrow.up.right.square", 0xF3CC}, // open-in-new
    {"arrow.uturn.backward", 0xF54C}, // undo
    {"arrow.uturn.backward.circle", 0xF06F}, // backup-restore
    {"bell", 0xF09A}, // bell
    {"bell.badge.fill", 0xF09E}, // bell-ring
    {"bolt.fill", 0xF241}, // flash
    {"book", 0xF0BE}, // book-open-variant
    {"brain", 0xF336}, // lightbulb-outline
    {"checkmark", 0xF12C}, // check
    {"checkmark.circle", 0xF5E1}, // check-circle-outline
    {"checkmark.circle.fill", 0xF5E0}, // check-circle
    {"checkmark.seal", 0xF47A}, // seal
    {"checkmark.seal.fill", 0xF565}, // verified
    {"chevron.down", 0xF140}, // chevron-down
    {"chevron.left", 0xF141}, // chevron-left
    {"chevron.left.forwardslash.chevron.right", 0xF174}, // code-tags
    {"chevron.right", 0xF142}, // chevron-right
    {"chevron.up", 0xF143}, // chevron-up
    {"circle", 0xF130}, // checkbox-blank-circle-outline
    {"circle.dotted", 0xF43D}, // radiobox-blank
    {"circle.lefthalf.filled", 0xF0DF}, // brightness-6
    {"clock", 0xF150}, // clock
    {"clock.arrow.circlepath", 0xF2DA}, // history
    {"cpu", 0xF61A}, // chip
    {"cube.box", 0xF1A7}, // cube-outline
    {"doc", 0xF224}, // file-outline
    {"doc.on.doc", 0xF18F}, // content-copy
    {"doc.text", 0xF219}, // file-document
    {"ellipsis", 0xF1D8}, // dots-horizontal
    {"envelope", 0xF1F0}, // email-outline
    {"exclamationmark", 0xF205}, // exclamation
    {"exclamationmark.bubble", 0xF362}, // message-alert
    {"exclamationmark.circle.fill", 0xF028}, // alert-circle
    {"exclamationmark.triangle", 0xF02A}, // alert-outline
    {"exclamationmark.triangle.fill", 0xF026}, // alert
    {"externaldrive", 0xF2CA}, // harddisk
    {"eye", 0xF208}, // eye
    {"filemenu.and.selection", 0xF35C}, // menu
    {"flame", 0xF238}, // fire
    {"folder", 0xF24B}, // folder
    {"gearshape", 0xF493}, // settings
    {"gearshape.2", 0xF494}, // settings-box
    {"globe", 0xF59F}, // web
    {"hammer", 0xF5B7}, // wrench
    {"hand.raised", 0xF499}, // shield-outline
    {"info.circle", 0xF2FD}, // information-outline
    {"info.circle.fill", 0xF2FC}, // information
    {"internaldrive", 0xF2CA}, // harddisk
    {"ipad.and.iphone", 0xF121}, // cellphone-link
    {"iphone", 0xF120}, // cellphone-iphone
    {"keyboard", 0xF30C}, // keyboard
    {"leaf", 0xF32A}, // leaf
    {"leaf.fill", 0xF32A}, // leaf
    {"list.bullet.rectangle", 0xF572}, // view-list
    {"lock", 0xF341}, // lock-outline
    {"lock.fill", 0xF33E}, // lock
    {"lock.shield", 0xF483}, // security
    {"macwindow", 0xF5AF}, // window-maximize
    {"magnifyingglass", 0xF349}, // magnify
    {"memorychip", 0xF35B}, // memory
    {"minus", 0xF374}, // minus
    {"minus.circle", 0xF377}, // minus-circle-outline
    {"moon.fill", 0xF594}, // weather-night
    {"moon.zzz", 0xF4B2}, // sleep
    {"moon.zzz.fill", 0xF4B2}, // sleep
    {"network", 0xF317}, // lan
    {"paintpalette", 0xF3D8}, // palette
    {"paperclip", 0xF3E2}, // paperclip
    {"party.popper.fill", 0xF2A1}, // gift
    {"pause.fill", 0xF3E4}, // pause
    {"person", 0xF004}, // account
    {"play.fill", 0xF40A}, // play
    {"plus", 0xF415}, // plus
    {"power", 0xF425}, // power
    {"powerplug", 0xF427}, // power-socket
    {"puzzlepiece.extension", 0xF431}, // puzzle
    {"questionmark.circle", 0xF625}, // help-circle-outline
    {"rectangle.compress.vertical", 0xF54E}, // unfold-less
    {"shield", 0xF498}, // shield
    {"shippingbox", 0xF3D7}, // package-variant-closed
    {"shippingbox.and.arrow.backward", 0xF3D5}, // package-up
    {"slider.horizontal.3", 0xF62E}, // tune
    {"sparkles", 0xF068}, // auto-fix
    {"speedometer", 0xF4C5}, // speedometer
    {"square", 0xF131}, // checkbox-blank-outline
    {"square.and.arrow.down.on.square", 0xF2FB}, // inbox
    {"square.grid.2x2", 0xF570}, // view-grid
    {"star.fill", 0xF4CE}, // star
    {"stethoscope", 0xF4D9}, // stethoscope
    {"stop.fill", 0xF4DB}, // stop
    {"sun.max.fill", 0xF5A8}, // white-balance-sunny
    {"terminal", 0xF18D}, // console
    {"trash", 0xF1C0}, // delete
    {"trash.circle.fill", 0xF1C1}, // delete-variant
    {"wand.and.sparkles", 0xF068}, // auto-fix
    {"wrench.and.screwdriver", 0xF5B7}, // wrench
    {"xmark", 0xF156}, // close
    {"xmark.bin", 0xF5E8}, // delete-forever
    {"xmark.circle.fill", 0xF159}, // close-circle
};

constexpr char32_t kPlaceholder = 0xF625; // help-circle-outline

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
        QFile file(QStringLiteral(":/fonts/MaterialDesignIcons.ttf"));
        if (file.open(QIODevice::ReadOnly))
            g_available = QFontDatabase::addApplicationFontFromData(file.readAll()) >= 0;
    });
}

bool isFontAvailable()
{
    registerFont();
    return g_available;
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
    return QString::fromLatin1(Symbols::family);
}
