/*
 * Drives the uninstall screen by connecting the application library, the row model, the stored
 * settings and the window layout, and by holding search text, sort order and selection. Library
 * signals renew the list width and scan state; a finished scan either starts another with the
 * current setting or serves a waiting selection request. Widths reach the layout once appear() has
 * run and a layout is set, whichever comes last. A selection is the url in m_selection plus the
 * record looked up for it in m_displayed, which may be absent.
 */
#include "UninstallViewModel.h"

#include "AppDetailFlows.h"
#include "AppLibrary.h"
#include "AppListColumns.h"
#include "AppListModel.h"
#include "Defaults.h"
#include "DisplayText.h"
#include "FullDiskAccess.h"
#include "Kit.h"
#include "LayoutModel.h"
#include "Paths.h"
#include "Typography.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMetaEnum>

#include <algorithm>
#include <cmath>

namespace {
const QString kShowsAppleApps = QStringLiteral("showsAppleApps");
const QString kSortOrder = QStringLiteral("uninstallSortOrder");

// The folder as the file system names it, so a home reached through a link
// still matches.
QString canonical(const QString &path)
{
    const QString real = QFileInfo(path).canonicalFilePath();
    // canonicalFilePath() is empty for a path that does not exist; the cleaned path then still
    // allows a comparison.
    return real.isEmpty() ? QDir::cleanPath(path) : real;
}

// A bundle lying in /Applications or ~/Applications (at any depth).
bool inApplicationsFolder(const QString &bundle)
{
    // Only the parent is resolved, so a bundle that is itself a link is judged by where it lies,
    // not by its target.
    const QString parent = canonical(QFileInfo(bundle).absolutePath());
    for (const QString &folder : {Paths::applications(), Paths::userApplications()}) {
        const QString root = canonical(folder);
        // Equality covers a bundle directly in the folder, such as /Applications/A.app; the second
        // test covers one in a subfolder.
        if (parent == root || Paths::isWithin(parent, root))
            return true;
    }
    return false;
}

// The local path of the first item of a drag, or "" when it is none.
QString firstLocalPath(const QList<QUrl> &urls)
{
    if (urls.isEmpty())
        return {};
    const QUrl &url = urls.constFirst();
    // A file URL can name another host, and toLocalFile() would turn that into a path beginning
    // with //host.
    if (!url.isLocalFile() || !(url.host().isEmpty() || url.host() == QLatin1String("localhost")))
        return {};
    QString path = url.toLocalFile();
    // Folder URLs may end in a slash, which would defeat the later test for the .app ending. The
    // size check leaves "/" itself whole.
    if (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path.startsWith(QLatin1Char('/')) ? path : QString();
}
// The hint tells of files the search cannot see: where the system has no
// such permission (Linux), only places that really cannot be read hide any.
bool hasAccess() { return FullDiskAccess::isGranted() || FullDiskAccess::protectedPlacesReadable(); }

} // namespace

UninstallViewModel::UninstallViewModel(QObject *parent)
    : QObject(parent)
    , m_list(new AppListModel(this))
{
    m_sortOrder = storedSortOrder();
    // The cast goes by number, so both enums must list their orders in the same sequence.
    m_list->setOrder(AppListModel::Order(int(m_sortOrder)));
    m_hasFullDiskAccess = hasAccess();
    connect(m_list, &AppListModel::countChanged, this, &UninstallViewModel::countChanged);
    connect(m_list, &AppListModel::countChanged, this, &UninstallViewModel::countTextChanged);
    connect(&Defaults::shared(), &Defaults::changed, this, &UninstallViewModel::settingChanged);
    connect(&KitEnvironment::shared(), &KitEnvironment::densityChanged, this, &UninstallViewModel::updateListWidth);
    // Under a plain QCoreApplication the cast gives null, and access is then not watched.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state != Qt::ApplicationActive)
                return;
            // Access can be changed in the system settings while this application is in the
            // background, so it is asked for again on each activation.
            const bool granted = hasAccess();
            if (granted != m_hasFullDiskAccess) {
                m_hasFullDiskAccess = granted;
                emit hasFullDiskAccessChanged();
            }
        });
    }
    setLibrary(AppDetailFlows::shared().library());
}

UninstallViewModel::~UninstallViewModel()
{
    // The section goes: its least width no longer holds the window.
    if (m_layout)
        m_layout->releaseScreenMinimumWidth(this);
}

void UninstallViewModel::reportWidths()
{
    // Before appear() the screen must not claim window width; appear() calls this again.
    if (!m_layout || !m_appeared)
        return;
    m_layout->setListWidth(m_listWidth);
    // The list column beside the width the detail pane asks for (never less
    // than its least width): the dynamic window grows to it within the
    // screen; where it cannot, and in the two fixed sizes, the list column
    // gives way (the view caps it) before the pane goes narrower.
    const qreal detail = std::max(detailMinimumWidth(), m_layout->detailWidth());
    // With a list width of 300 and a detail width of 640, the window is asked for at least 941.
    // Passing this marks whose claim it is, so that it can be released later.
    m_layout->setScreenMinimumWidth(m_listWidth + 1 + detail, this);
}

void UninstallViewModel::setLibrary(AppLibrary *library)
{
    // Runs even when the same library is set again, which keeps its signals from being connected
    // twice.
    if (m_library)
        disconnect(m_library, nullptr, this, nullptr);
    m_library = library;
    // Comes before the connections below: Qt calls slots in the order they were connected, so the
    // row model is up to date when this class reacts to appsChanged.
    m_list->setLibrary(library);
    if (m_library) {
        connect(m_library, &AppLibrary::appsChanged, this, &UninstallViewModel::libraryListChanged);
        connect(m_library, &AppLibrary::isScanningChanged, this, &UninstallViewModel::scanningChanged);
        connect(m_library, &AppLibrary::isScanningChanged, this, &UninstallViewModel::countTextChanged);
        connect(m_library, &AppLibrary::refreshed, this, &UninstallViewModel::scanEnded);
        connect(m_library, &AppLibrary::requestedAppChanged, this, &UninstallViewModel::selectRequestedApp);
    }
    // The new library may already hold a list or be scanning, so the dependent values are
    // announced here without waiting for its signals.
    libraryListChanged();
    emit scanningChanged();
    emit countTextChanged();
}

void UninstallViewModel::setLayout(LayoutModel *layout)
{
    if (m_layout == layout)
        return;
    if (m_layout) {
        disconnect(m_layout, nullptr, this, nullptr);
        // The old layout would otherwise keep the minimum width claimed for this screen.
        m_layout->releaseScreenMinimumWidth(this);
    }
    m_layout = layout;
    if (m_layout)
        connect(m_layout, &LayoutModel::detailWidthChanged, this, &UninstallViewModel::reportWidths);
    reportWidths();
    emit layoutChanged();
}

QAbstractItemModel *UninstallViewModel::filteredApps() const { return m_list; }

int UninstallViewModel::count() const { return m_list->count(); }

void UninstallViewModel::setSearchText(const QString &text)
{
    // Compares the text as typed, while the row model compares it trimmed. Going from "abc" to
    // "abc " emits the signal here but leaves the rows as they are.
    if (text == m_searchText)
        return;
    m_searchText = text;
    m_list->setQuery(text);
    emit searchTextChanged();
}

void UninstallViewModel::setSortOrder(SortOrder order)
{
    if (order == m_sortOrder)
        return;
    // Set before the value is stored: if the store reports the write through settingChanged(), the
    // order already matches and no second signal follows.
    m_sortOrder = order;
    m_list->setOrder(AppListModel::Order(int(order)));
    // Stored as the enum key, for example "size", which storedSortOrder() compares by name.
    Defaults::shared().setValue(kSortOrder, QString::fromLatin1(QMetaEnum::fromType<SortOrder>().valueToKey(int(order))));
    emit sortOrderChanged();
}

QStringList UninstallViewModel::sortTitles()
{
    return {tr("Name"), tr("Größe"), tr("Zuletzt benutzt")};
}

UninstallViewModel::SortOrder UninstallViewModel::storedSortOrder()
{
    // Read only: a value of the wrong type or an unknown name stays stored.
    const QVariant stored = Defaults::shared().value(kSortOrder);
    if (stored.typeId() != QMetaType::QString)
        return SortOrder::name;
    const QString raw = stored.toString();
    for (SortOrder order : {SortOrder::name, SortOrder::size, SortOrder::lastUsed}) {
        if (raw == QLatin1String(QMetaEnum::fromType<SortOrder>().valueToKey(int(order))))
            return order;
    }
    return SortOrder::name;
}

bool UninstallViewModel::showsAppleApps()
{
    const QVariant stored = Defaults::shared().value(kShowsAppleApps);
    // The type is checked because QVariant would also convert a text such as "true". A missing
    // value counts as false.
    return stored.typeId() == QMetaType::Bool && stored.toBool();
}

bool UninstallViewModel::isScanning() const { return m_library && m_library->isScanning(); }

// isScanning() is false without a library, so the pointer is not followed when null. A new scan
// over an existing list shows no progress.
bool UninstallViewModel::showsProgress() const { return isScanning() && m_library->apps().isEmpty(); }

QString UninstallViewModel::countText() const
{
    // Depends on both the scan state and the row count, which is why countTextChanged is connected
    // to signals of both.
    return isScanning() ? tr("Apps werden gesucht …") : tr("%n Apps", nullptr, count());
}

QString UninstallViewModel::refreshTitle() const { return isScanning() ? tr("Wird eingelesen …") : tr("Neu einlesen"); }

void UninstallViewModel::settingChanged(const QString &key)
{
    if (key == kShowsAppleApps) {
        // Ignored by the library while a scan runs: the end of that scan
        // catches up (scanEnded).
        if (m_library)
            m_library->refresh(showsAppleApps());
    } else if (key == kSortOrder) {
        const SortOrder order = storedSortOrder();
        if (order != m_sortOrder) {
            m_sortOrder = order;
            m_list->setOrder(AppListModel::Order(int(order)));
            emit sortOrderChanged();
        }
    }
}

bool UninstallViewModel::scanIsStale() const
{
    if (!m_library || !m_library->hasScanned())
        return false;
    const std::optional<bool> used = m_library->lastScanIncludedAppleApps();
    // Without a recorded choice the scan does not count as stale. A scan made with false while the
    // setting is now true does.
    return used && *used != showsAppleApps();
}

void UninstallViewModel::scanEnded()
{
    // One more scan when the switch changed while this one ran.
    if (scanIsStale()) {
        m_library->refresh(showsAppleApps());
        // A waiting request stays marked and is served when the additional scan ends.
        return;
    }
    if (m_awaitsScanForRequest) {
        // Cleared before the call, because selectRequestedApp() may set it again.
        m_awaitsScanForRequest = false;
        selectRequestedApp();
    }
}

void UninstallViewModel::appear()
{
    m_appeared = true;
    // A scan starts only when none has been made or the last one used the other setting, so
    // returning to the screen does not read everything again.
    if (m_library && (!m_library->hasScanned() || scanIsStale()))
        m_library->refresh(showsAppleApps());
    reportWidths();
    FullDiskAccess::ensureListed();
    // Comes after the refresh above, so a request can see that a scan is running and wait for it.
    selectRequestedApp();
}

void UninstallViewModel::libraryListChanged()
{
    QStringList names;
    if (m_library) {
        names.reserve(m_library->apps().size());
        for (const InstalledApp &app : m_library->apps())
            names << app.name;
    }
    // The width depends on names alone, so a list that differs only in measured sizes causes no
    // new text measuring.
    if (names != m_names) {
        m_names = std::move(names);
        updateListWidth();
    }
    emit scanningChanged(); // the progress indicator depends on the list too
}

qreal UninstallViewModel::listWidthFor(const QStringList &names, bool compact)
{
    const QFontMetricsF bold(PelkamFont::font(PelkamFont::TextStyle::body, true));
    const QFontMetricsF regular(PelkamFont::font(PelkamFont::TextStyle::caption, false));
    qreal widest = 0;
    if (!names.isEmpty()) {
        // A floor for the text column, measured in the caption font, so that short names do not
        // make it narrower than this sample.
        widest = regular.horizontalAdvance(QStringLiteral("000.0.0000.000"));
        for (const QString &name : names)
            widest = std::max(widest, bold.horizontalAdvance(DisplayText::oneLine(name)));
    }
    qreal width = std::ceil(widest + AppListColumns::size() + AppListColumns::status() + 20);
    // Adds 104 when compact and 110 otherwise, on top of the 20 above. The result is held between
    // 300 and 700, so one very long name cannot widen the list without limit.
    width += (compact ? 24 : 30) + 24 + 32 + 16 + 8;
    return std::clamp<qreal>(width, 300, 700);
}

void UninstallViewModel::updateListWidth()
{
    const qreal width = listWidthFor(m_names, KitEnvironment::shared().isCompact());
    if (width == m_listWidth)
        return;
    m_listWidth = width;
    reportWidths();
    emit listWidthChanged();
}

void UninstallViewModel::select(const QString &url)
{
    // Choosing the same url again does nothing, unless its record was not found before; then the
    // lookup is repeated.
    if (url == m_selection && (url.isEmpty() || m_displayed))
        return;
    m_selection = url;
    m_displayed = url.isEmpty() || !m_library ? std::nullopt : m_library->app(url);
    // With no record to show, the pane returns to the same width that paneFinished() sets.
    if (!m_displayed && m_layout)
        m_layout->setDetailWidth(640);
    emit selectionChanged();
}

void UninstallViewModel::paneFinished()
{
    m_selection.clear();
    m_displayed.reset();
    if (m_layout)
        m_layout->setDetailWidth(640);
    emit selectionChanged();
}

void UninstallViewModel::moveSelection(int step)
{
    const int rows = m_list->count();
    if (rows == 0)
        return;
    const int at = m_selection.isEmpty() ? -1 : m_list->rowOf(m_selection);
    int next = 0;
    // Nothing selected, or a selection hidden by the search: a step forward starts at the first
    // row, a step back at the last.
    if (at < 0)
        next = step >= 1 ? 0 : rows - 1;
    else
        next = std::clamp(at + step, 0, rows - 1);
    select(m_list->urlAt(next));
}

void UninstallViewModel::selectRequestedApp()
{
    if (!m_library || m_library->requestedApp().isEmpty())
        return;
    if (!m_library->hasScanned())
        m_library->refresh(showsAppleApps());
    if (m_library->isScanning()) {
        // Looked up in the list the running scan delivers.
        m_awaitsScanForRequest = true;
        return;
    }
    const QString requested = m_library->requestedApp();
    // Taken back before the lookup, so a path the library does not know is not tried again. If
    // this triggers requestedAppChanged, the nested call finds an empty request and returns.
    m_library->setRequestedApp(QString());
    const std::optional<InstalledApp> app = m_library->app(requested);
    if (!app)
        return;
    // An active search could hide the requested application's row.
    setSearchText(QString());
    select(app->url);
}

void UninstallViewModel::refresh()
{
    if (m_library)
        m_library->refresh(showsAppleApps());
}

void UninstallViewModel::openFullDiskAccess() { FullDiskAccess::openSettings(); }

namespace {
bool looksLikeBundle(const QString &path)
{
    // The path must have a name before the ending: "/a.app" passes, while "/.app" and "/x/.app" do
    // not. The comparison is case-sensitive.
    return path.size() > 5 && path.endsWith(QLatin1String(".app"))
           && path.section(QLatin1Char('/'), -1) != QLatin1String(".app");
}
} // namespace

bool UninstallViewModel::acceptsDrag(const QList<QUrl> &urls) const
{
    const QString path = firstLocalPath(urls);
    if (!m_library || !looksLikeBundle(path))
        return false;
    const QString clean = QDir::cleanPath(path);
    // An application already listed is accepted wherever it lies; the folder and adoption tests
    // apply to unlisted ones.
    return m_library->app(clean) || (inApplicationsFolder(clean) && m_library->adoptable(clean));
}

bool UninstallViewModel::drop(const QList<QUrl> &urls)
{
    const QString first = firstLocalPath(urls);
    if (!m_library || !looksLikeBundle(first))
        return false;
    // Judged again: the bundle may have changed since the drag came in.
    const QString path = QDir::cleanPath(first);
    // Listed already: selected, nothing read.
    if (const auto listed = m_library->app(path)) {
        select(listed->url);
        return true;
    }
    // The same folder rule as in acceptsDrag(), applied before adopt() is called.
    if (!inApplicationsFolder(path))
        return false;
    const std::optional<InstalledApp> adopted = m_library->adopt(path);
    if (!adopted)
        return false;
    select(adopted->url);
    return true;
}

#include "moc_UninstallViewModel.cpp"
