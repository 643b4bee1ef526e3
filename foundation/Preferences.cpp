/*
 * Turns the user's stored choices into typed values and back, and supplies their display texts and
 * the placement of notices. Reads of a choice go through readChoice(), which replaces a missing or
 * unusable entry with the fallback named in the getter; writes go through writeChoice(). Nothing
 * is cached here, so each getter asks the given Defaults anew. The placement functions are pure
 * arithmetic on the size and rectangle passed in.
 */
#include "Preferences.h"

#include <QCoreApplication>

namespace {

constexpr double kNoticeMargin = 16.0;

template <typename E>
E readChoice(const Defaults &d, QLatin1StringView key, E fallback)
{
    // The fallback is returned but not stored, so a later change of the default reaches users who
    // never chose.
    return Prefs::fromStored<E>(d.value(key)).value_or(fallback);
}

template <typename E>
void writeChoice(Defaults &d, QLatin1StringView key, E value)
{
    // What is stored is the enumerator's name, so renaming one makes existing entries read as the
    // fallback.
    d.setValue(key, Prefs::rawValue(value));
}

} // namespace

namespace Prefs {

QString title(AppAppearance value)
{
    // No default branch, so compilers can warn when a new case lacks a text; the empty string
    // covers values outside the enumeration.
    switch (value) {
    case AppAppearance::system: return QCoreApplication::translate("Prefs", "Automatisch");
    case AppAppearance::light: return QCoreApplication::translate("Prefs", "Hell");
    case AppAppearance::dark: return QCoreApplication::translate("Prefs", "Dunkel");
    }
    return {};
}

QString title(WindowMode value)
{
    switch (value) {
    case WindowMode::dynamic: return QCoreApplication::translate("Prefs", "Dynamisch");
    case WindowMode::comfortable: return QCoreApplication::translate("Prefs", "Gemütlich");
    case WindowMode::compact: return QCoreApplication::translate("Prefs", "Kompakt");
    }
    return {};
}

QString detail(WindowMode value)
{
    switch (value) {
    case WindowMode::dynamic:
        return QCoreApplication::translate("Prefs", "Das Fenster passt sich den angezeigten Texten an und zeigt alles vollständig.");
    case WindowMode::comfortable:
        return QCoreApplication::translate("Prefs", "Feste, großzügige Größe – Namen und Pfade sind gut lesbar.");
    case WindowMode::compact:
        return QCoreApplication::translate("Prefs", "Feste, kleine Größe mit engeren Abständen – nimmt wenig Platz ein.");
    }
    return {};
}

QString title(NoticePosition value)
{
    switch (value) {
    case NoticePosition::topLeft: return QCoreApplication::translate("Prefs", "Oben links");
    case NoticePosition::topCenter: return QCoreApplication::translate("Prefs", "Oben mittig");
    case NoticePosition::topRight: return QCoreApplication::translate("Prefs", "Oben rechts");
    case NoticePosition::bottomLeft: return QCoreApplication::translate("Prefs", "Unten links");
    case NoticePosition::bottomCenter: return QCoreApplication::translate("Prefs", "Unten mittig");
    case NoticePosition::bottomRight: return QCoreApplication::translate("Prefs", "Unten rechts");
    }
    return {};
}

std::optional<QString> hint(NoticePosition value)
{
    switch (value) {
    // Must name the same position as the fallback in noticePosition().
    case NoticePosition::topCenter: return QCoreApplication::translate("Prefs", "Vorgabe");
    case NoticePosition::topRight: return QCoreApplication::translate("Prefs", "wie die Mitteilungen von macOS");
    default: return std::nullopt;
    }
}

bool isTop(NoticePosition p)
{
    return p == NoticePosition::topLeft || p == NoticePosition::topCenter || p == NoticePosition::topRight;
}

bool isLeading(NoticePosition p) { return p == NoticePosition::topLeft || p == NoticePosition::bottomLeft; }

bool isTrailing(NoticePosition p) { return p == NoticePosition::topRight || p == NoticePosition::bottomRight; }

// Shared by both placements, as only y differs between the coordinate systems. In a frame starting
// at 0 and 1000 wide, a notice 300 wide gets 16, 350 or 684 for leading, centred and trailing. A
// notice wider than the frame is not clamped.
static double originX(NoticePosition p, const QSizeF &size, const QRectF &frame)
{
    if (isLeading(p))
        return frame.left() + kNoticeMargin;
    if (isTrailing(p))
        return frame.left() + frame.width() - size.width() - kNoticeMargin;
    return frame.left() + frame.width() / 2.0 - size.width() / 2.0;
}

QPointF origin(NoticePosition p, const QSizeF &size, const QRectF &frame)
{
    // frame.top() is the minimum y here: y grows upwards.
    const double minY = frame.top();
    const double maxY = frame.top() + frame.height();
    // With a frame from 0 to 800 and a notice 100 high, the top positions give 800 - 100 - 16 =
    // 684 and the bottom ones 16.
    const double y = isTop(p) ? maxY - size.height() - kNoticeMargin : minY + kNoticeMargin;
    return {originX(p, size, frame), y};
}

QPointF topLeft(NoticePosition p, const QSizeF &size, const QRectF &frame)
{
    // Mirrored against origin(): the same frame and notice give 16 at the top and 684 at the
    // bottom.
    const double y = isTop(p) ? frame.top() + kNoticeMargin
                              : frame.top() + frame.height() - size.height() - kNoticeMargin;
    return {originX(p, size, frame), y};
}

Density density(WindowMode mode) { return mode == WindowMode::compact ? Density::compact : Density::regular; }

AppAppearance appearance(const Defaults &d) { return readChoice(d, PrefKey::appearance, AppAppearance::system); }

WindowMode windowMode(const Defaults &d) { return readChoice(d, PrefKey::windowMode, WindowMode::comfortable); }

NoticePosition noticePosition(const Defaults &d)
{
    return readChoice(d, PrefKey::noticePosition, NoticePosition::topCenter);
}

// An unrecognised entry falls back to the trash, not to permanent removal.
RemovalMode removalMode(const Defaults &d) { return readChoice(d, PrefKey::removalMode, RemovalMode::trash); }

void setAppearance(AppAppearance v, Defaults &d) { writeChoice(d, PrefKey::appearance, v); }
void setWindowMode(WindowMode v, Defaults &d) { writeChoice(d, PrefKey::windowMode, v); }
void setNoticePosition(NoticePosition v, Defaults &d) { writeChoice(d, PrefKey::noticePosition, v); }
void setRemovalMode(RemovalMode v, Defaults &d) { writeChoice(d, PrefKey::removalMode, v); }

} // namespace Prefs

namespace PrefKey {

bool asks(const QString &key, const Defaults &d)
{
    const QVariant v = d.value(key);
    // Tested before toBool(), which would turn a missing entry into false and so suppress the
    // question.
    if (v.typeId() != QMetaType::Bool)
        return true;
    return v.toBool();
}

} // namespace PrefKey

#include "moc_Preferences.cpp"
