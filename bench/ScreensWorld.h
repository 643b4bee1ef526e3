#pragma once

// The data of the screens benchmark, the same in every process: findings made
// from a seed (so no process reads another's files), the generated app bundles
// listed in a manifest, and the bare reference models over both.

#include "CleanupItem.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

class MacTree;

namespace ScreensWorld {

inline constexpr int findingCount = 50000;
inline constexpr int appCount = 2000;

// 50,000 findings over the 18 categories (each at least once), all four
// statuses, titles and details of 20 to 300 characters, sizes from 4 KB to
// 20 GB; per category largest first, as the scanners hand them over. The
// same list for the same seed and count.
QList<CleanupItem> findings(int count = findingCount, quint32 seed = 18);

// What a scan delivers for each category.
QHash<CleanupCategory, QList<CleanupItem>> byCategory(const QList<CleanupItem> &items);

// The settings every process of the benchmark runs with: all 18 categories
// on and blocked findings shown, so that every finding is on the screen.
void applyCleanupSettings();

// --- apps ---
struct App
{
    QString url;
    QString name;
    QString version;
    QString icon; // the .icns file the bundle names
    qint64 size = 0;
};

// `count` bundles through MacTree::makeApp below /Applications of the tree
// whose physical root is `root`, each with an Info.plist naming its own
// .icns; returns them in the order the library lists them (by name).
QList<App> makeApps(MacTree &tree, int count = appCount);
bool writeManifest(const QString &file, const QList<App> &apps);
QList<App> readManifest(const QString &file);

// --- the selection's reference: a plain loop over a vector ---
struct SelectionSums
{
    QSet<QString> selected;
    int count = 0;
    qint64 total = 0;
    qint64 deleted = 0; // for good
    qint64 trashed = 0; // to the Trash
    qint64 perCategory[18] = {};
};

struct PlainFinding
{
    QString id;
    int category = 0;
    qint64 size = 0;
    bool selectable = false;
    bool alwaysDeleted = false;
};

std::vector<PlainFinding> plain(const QList<CleanupItem> &items);
// Every selectable finding in; and all out again, one by one.
void selectAll(const std::vector<PlainFinding> &items, SelectionSums &sums, bool deletesPermanently);
void deselectAll(const std::vector<PlainFinding> &items, SelectionSums &sums, bool deletesPermanently);

// --- the bare references' models ---

// The findings as one flat list: a heading line per category, then its
// findings, with the texts the screen shows.
class FlatFindings : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { KindRole = Qt::UserRole + 1, TitleRole, DetailRole, StatusRole, SizeRole };
    explicit FlatFindings(const QList<CleanupItem> &items, QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    // Row of each category's heading, in category order.
    QList<int> headingRows() const { return m_headings; }

private:
    struct Row
    {
        bool heading = false;
        QString title, detail, status, size;
    };
    std::vector<Row> m_rows;
    QList<int> m_headings;
};

class PlainApps : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { NameRole = Qt::UserRole + 1, VersionRole, SizeRole, LabelRole, IconRole };
    explicit PlainApps(const QList<App> &apps, QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<App> m_apps;
};

} // namespace ScreensWorld
