/*
 * Turns seeded random numbers into cleanup findings and writes app bundles with icons to disk,
 * then offers both as lists, plain structs and Qt list models. findings() returns its list sorted
 * by category, and FlatFindings relies on that grouping for its headings. makeApps() does the disk
 * work; writeManifest() and readManifest() pass its list on as a text file, so that a reader need
 * not build or measure the bundles again. The order of the random draws is part of the result:
 * adding, dropping or moving one changes what is generated after it.
 */
#include "ScreensWorld.h"

#include "CleanupPrefs.h"
#include "CleanupScanner.h"
#include "Defaults.h"
#include "DiskSize.h"
#include "Format.h"
#include "MacTree.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <optional>

namespace ScreensWorld {

namespace {

// The length and order of the list enter into each text drawn from it, so adding or moving a word
// changes the result for a given seed. The words hold no tab, newline or slash: app names built
// from them become folder names and manifest fields, which such a character would split.
const QStringList &words()
{
    static const QStringList w = {
        QStringLiteral("Cache"), QStringLiteral("Verlauf"), QStringLiteral("Protokoll"), QStringLiteral("Größe"),
        QStringLiteral("Übersicht"), QStringLiteral("Downloads"), QStringLiteral("Library"), QStringLiteral("Räume"),
        QStringLiteral("com.example.tool"), QStringLiteral("Application Support"), QStringLiteral("Xcode"),
        QStringLiteral("DerivedData"), QStringLiteral("Simulator"), QStringLiteral("Bäckerei"), QStringLiteral("Fotos"),
        QStringLiteral("Mail Downloads"), QStringLiteral("node_modules"), QStringLiteral("Installer.pkg"),
        QStringLiteral("Sicherung"), QStringLiteral("iPhone"), QStringLiteral("Modelle"), QStringLiteral("weights.bin"),
        QStringLiteral("Papierkorb"), QStringLiteral("Temporäre Dateien"), QStringLiteral("GPU-Cache"),
        QStringLiteral("Service Worker"), QStringLiteral("Crashreporter"), QStringLiteral("Ölfarben"),
    };
    return w;
}

// Words up to `length` characters, cut to exactly that length.
QString text(QRandomGenerator &rng, int length, const QString &separator)
{
    // The separator counts towards the length, and the cut may fall inside a word: length 8 with
    // "/" and the draws Xcode and iPhone gives Xcode/iPhone, then Xcode/iP. A length of 0 draws
    // nothing and returns an empty string.
    QString out;
    while (out.size() < length) {
        if (!out.isEmpty())
            out += separator;
        out += words().at(rng.bounded(int(words().size())));
    }
    out.truncate(length);
    return out;
}

} // namespace

QList<CleanupItem> findings(int count, quint32 seed)
{
    QRandomGenerator rng(seed);
    const QList<CleanupCategory> all = CleanupCategories::all();
    QList<CleanupItem> items;
    items.reserve(count);
    for (int i = 0; i < count; ++i) {
        CleanupItem item;
        // The first findings take the categories in turn, so that none is missing once `count`
        // reaches the number of categories; the rest are drawn.
        item.category = i < all.size() ? all.at(i) : all.at(rng.bounded(int(all.size())));
        // The first four findings have one status each; then 30 % safe,
        // 20 % likely, 30 % blocked, 20 % info only.
        const int pick = i < 4 ? i * 30 : rng.bounded(100);
        // For the first four, i * 30 gives 0, 30, 60 and 90, which these limits turn into safe,
        // likely, blocked and info only.
        if (pick < 30)
            item.status = CleanupItem::Status::safe();
        else if (pick < 50)
            item.status = CleanupItem::Status::likely();
        else if (pick < 80)
            item.status = CleanupItem::Status::blocked(QStringLiteral("Wird gerade von „%1“ benutzt.")
                                                           .arg(text(rng, 8 + rng.bounded(20), QStringLiteral(" "))));
        else
            item.status = CleanupItem::Status::infoOnly(QStringLiteral("Nur zur Anzeige: %1")
                                                            .arg(text(rng, 8 + rng.bounded(20), QStringLiteral(" "))));
        // bounded(281) yields 0 to 280, hence 20 to 300 characters. The detail draws 18 to 298 and
        // reaches the same range with its "~/".
        item.title = text(rng, 20 + rng.bounded(281), QStringLiteral(" "));
        item.detail = QStringLiteral("~/") + text(rng, 18 + rng.bounded(281), QStringLiteral("/"));
        // Log-uniform between 4 KB and 20 GB.
        const double lo = std::log(4096.0), hi = std::log(20e9);
        // A draw of 0.5 lands on the geometric mean of the limits, about 9 MB, where a plain
        // uniform draw would give 10 GB. Without the logarithm small findings would hardly occur.
        item.size = qint64(std::exp(lo + rng.generateDouble() * (hi - lo)));
        item.url = QStringLiteral("/Users/bench/Library/Findings/%1/%2")
                       .arg(CleanupCategories::rawValue(item.category))
                       .arg(i);
        // About three in four safe findings start preselected. The && draws a number for safe
        // findings alone, so swapping its operands would shift the later draws.
        item.preselected = item.status.kind == CleanupItem::Status::Kind::safe && rng.bounded(4) != 0;
        item.reason = CleanupScanner::reasonText(item.status);
        items << item;
    }
    // Being stable, the sort keeps findings of equal category and size in the order they were
    // drawn, so ties do not depend on how the sort is implemented.
    std::stable_sort(items.begin(), items.end(), [](const CleanupItem &a, const CleanupItem &b) {
        if (a.category != b.category)
            return a.category < b.category;
        return a.size > b.size;
    });
    return items;
}

QHash<CleanupCategory, QList<CleanupItem>> byCategory(const QList<CleanupItem> &items)
{
    // Appending in list order keeps the order within each category. A category without findings
    // gets no key at all, not an empty list.
    QHash<CleanupCategory, QList<CleanupItem>> out;
    for (const CleanupItem &item : items)
        out[item.category] << item;
    return out;
}

void applyCleanupSettings()
{
    const QList<CleanupCategory> all = CleanupCategories::all();
    CleanupPrefs::setEnabled(QSet<CleanupCategory>(all.cbegin(), all.cend()));
    // Written outright, not just when missing, so that values left in the shared settings by an
    // earlier run do not carry over.
    Defaults::shared().setValue(QString(CleanupPrefs::showsBlockedKey), true);
    Defaults::shared().setValue(QString(CleanupPrefs::deletesPermanentlyKey), false);
    Defaults::shared().setValue(QString(CleanupPrefs::developerAreasOnceKey), true);
}

// --- apps ---

namespace {

// An icon of its own per bundle: a tinted square with its number, 256 px.
QImage iconImage(int index)
{
    QImage image(256, 256, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 256, 256);
    // The hue moves 37 degrees per index and repeats after 360 icons, the number after 1000, so
    // the pair repeats only after 9000. Index 0 and index 1000 both show 0, but start at hue 0 and
    // 280.
    fill.setColorAt(0, QColor::fromHsv((index * 37) % 360, 160, 230));
    fill.setColorAt(1, QColor::fromHsv((index * 37 + 60) % 360, 200, 150));
    p.setBrush(fill);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(16, 16, 224, 224), 50, 50);
    p.setPen(Qt::white);
    // Drawing text needs a running QGuiApplication, even though the target is a plain image.
    QFont font;
    font.setPixelSize(90);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRectF(16, 16, 224, 224), Qt::AlignCenter, QString::number(index % 1000));
    return image;
}

} // namespace

// The seed is fixed, so names, versions and payload lengths repeat from run to run. An icon that
// cannot be written ends the whole run with an empty list; bundles made up to then stay on disk.
QList<App> makeApps(MacTree &tree, int count)
{
    QList<App> apps;
    QRandomGenerator rng(2000);
    for (int i = 0; i < count; ++i) {
        App app;
        // Four padded digits make text order follow the number: unpadded, 10 would sort before 2.
        app.name = QStringLiteral("Bench App %1 %2").arg(i, 4, 10, QLatin1Char('0')).arg(text(rng, 4 + rng.bounded(20), QStringLiteral(" ")));
        app.version = QStringLiteral("%1.%2.%3").arg(1 + rng.bounded(30)).arg(rng.bounded(10)).arg(rng.bounded(100));
        const QString macPath = QStringLiteral("/Applications/") + app.name + QStringLiteral(".app");
        app.url = tree.makeApp(macPath, QStringLiteral("com.bench.app%1").arg(i), app.version, QStringLiteral("1"),
                               {{QStringLiteral("CFBundleIconFile"), QStringLiteral("AppIcon")}});
        app.icon = app.url + QStringLiteral("/Contents/Resources/AppIcon.icns");
        // QImageWriter creates no folders, so Resources has to exist before the icon is written.
        QDir().mkpath(QFileInfo(app.icon).path());
        QImageWriter writer(app.icon, "icns");
        if (!writer.write(iconImage(i)))
            return {};
        // Some payload, so that sizes differ.
        tree.writeFile(macPath + QStringLiteral("/Contents/Resources/payload.dat"),
                       QByteArray(1024 + rng.bounded(200000), 'q'));
        // Measured last, with icon and payload in place; taken earlier, the size would leave them
        // out.
        app.size = DiskSize::of(app.url);
        apps << app;
    }
    std::sort(apps.begin(), apps.end(), [](const App &a, const App &b) {
        return a.name.localeAwareCompare(b.name) < 0;
    });
    return apps;
}

bool writeManifest(const QString &file, const QList<App> &apps)
{
    // One line per app with five fields split by tabs. Their order has to match the members of
    // App, because readManifest() fills the struct by position.
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QTextStream out(&f);
    for (const App &a : apps)
        out << a.url << '\t' << a.name << '\t' << a.version << '\t' << a.icon << '\t' << a.size << '\n';
    return out.status() == QTextStream::Ok;
}

QList<App> readManifest(const QString &file)
{
    QFile f(file);
    QList<App> apps;
    if (!f.open(QIODevice::ReadOnly))
        return apps;
    for (const QByteArray &line : f.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        // Skips the empty piece after the last newline, which splits into a single field. A line
        // with a tab too many or too few is dropped without notice.
        if (fields.size() != 5)
            continue;
        apps << App{QString::fromUtf8(fields[0]), QString::fromUtf8(fields[1]), QString::fromUtf8(fields[2]),
                    QString::fromUtf8(fields[3]), fields[4].toLongLong()};
    }
    return apps;
}

// --- selection ---

std::vector<PlainFinding> plain(const QList<CleanupItem> &items)
{
    // Copies ids and flags out once, so that the selection loops touch plain values. The category
    // turns into an index for perCategory, which has 18 places, so its enum values must stay
    // within 0 to 17.
    std::vector<PlainFinding> out;
    out.reserve(items.size());
    for (const CleanupItem &item : items)
        out.push_back({item.id(), int(item.category), item.size, item.status.isSelectable(),
                       CleanupCategories::isAlwaysDeleted(item.category)});
    return out;
}

void selectAll(const std::vector<PlainFinding> &items, SelectionSums &sums, bool deletesPermanently)
{
    for (const PlainFinding &f : items) {
        // Skipping ids already selected keeps a second call, or a duplicate id, from adding a size
        // twice.
        if (!f.selectable || sums.selected.contains(f.id))
            continue;
        sums.selected.insert(f.id);
        ++sums.count;
        sums.total += f.size;
        (f.alwaysDeleted || deletesPermanently ? sums.deleted : sums.trashed) += f.size;
        sums.perCategory[f.category] += f.size;
    }
}

// Needs the same `deletesPermanently` as the selectAll() before it. With another value a 5 MB
// finding added to `trashed` would be taken from `deleted`, leaving 5 and -5.
void deselectAll(const std::vector<PlainFinding> &items, SelectionSums &sums, bool deletesPermanently)
{
    for (const PlainFinding &f : items) {
        // remove() reports whether the id was in the set, so findings that were never selected
        // leave the sums alone.
        if (!sums.selected.remove(f.id))
            continue;
        --sums.count;
        sums.total -= f.size;
        (f.alwaysDeleted || deletesPermanently ? sums.deleted : sums.trashed) -= f.size;
        sums.perCategory[f.category] -= f.size;
    }
}

// --- models ---

FlatFindings::FlatFindings(const QList<CleanupItem> &items, QObject *parent)
    : QAbstractListModel(parent)
{
    m_rows.reserve(items.size() + 18);
    std::optional<CleanupCategory> current;
    for (const CleanupItem &item : items) {
        // The empty optional differs from any category, so the first finding opens a heading too.
        // A category that came back later in the list would get a second heading, hence the need
        // for grouped input.
        if (item.category != current) {
            current = item.category;
            // Noted before the heading is appended, so the size is its row: three findings in the
            // first category put the headings at rows 0 and 4.
            m_headings << int(m_rows.size());
            m_rows.push_back({true, CleanupCategories::title(item.category), {}, {}, {}});
        }
        m_rows.push_back({false, item.title, item.detail, item.status.label(), Format::bytes(item.size)});
    }
}

int FlatFindings::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

// The texts were formatted in the constructor, so a call here just picks one. Heading rows answer
// the detail, status and size roles with empty strings.
QVariant FlatFindings::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const Row &row = m_rows[size_t(index.row())];
    switch (role) {
    case KindRole: return row.heading ? 0 : 1;
    case TitleRole: return row.title;
    case DetailRole: return row.detail;
    case StatusRole: return row.status;
    case SizeRole: return row.size;
    default: return {};
    }
}

QHash<int, QByteArray> FlatFindings::roleNames() const
{
    // The QML side binds to these names, so renaming one breaks its delegates. The size goes out
    // as "sizeText" because it is formatted text, not a number.
    return {{KindRole, "kind"}, {TitleRole, "title"}, {DetailRole, "detail"}, {StatusRole, "status"}, {SizeRole, "sizeText"}};
}

PlainApps::PlainApps(const QList<App> &apps, QObject *parent)
    : QAbstractListModel(parent), m_apps(apps)
{
}

int PlainApps::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_apps.size()); }

// Unlike FlatFindings, this formats the size on each call. The label is the same for each app, and
// the icon goes out as a file URL, the form a QML image source takes.
QVariant PlainApps::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_apps.size())
        return {};
    const App &app = m_apps.at(index.row());
    switch (role) {
    case NameRole: return app.name;
    case VersionRole: return app.version;
    case SizeRole: return Format::bytes(app.size);
    case LabelRole: return QStringLiteral("Unbekannt");
    case IconRole: return QUrl::fromLocalFile(app.icon);
    default: return {};
    }
}

QHash<int, QByteArray> PlainApps::roleNames() const
{
    return {{NameRole, "name"}, {VersionRole, "version"}, {SizeRole, "sizeText"}, {LabelRole, "label"}, {IconRole, "icon"}};
}

} // namespace ScreensWorld

#include "moc_ScreensWorld.cpp"
