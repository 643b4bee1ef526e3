#pragma once

#include "CleanupCategory.h"
#include "CleanupItem.h"

#include <QAbstractListModel>
#include <QHash>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QPointer>
#include <QList>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <vector>

// The category block of the cleanup screen as one flat list, so that a
// ListView creates only the rows in sight: per shown category a section
// header, its card's state line or findings, and the card's footer; the
// developer areas follow their heading. Texts are made when a row is asked
// for. Selection changes touch only the rows whose state changed, in one pass.
// Main thread only.
class CleanupRowModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Held by CleanupViewModel")
    // The list that shows the rows: selection changes are told for the rows
    // around its view only (the others have no delegate; they read their
    // state when they get one). Without a list, for every row.
    Q_PROPERTY(QObject *view READ view WRITE setView NOTIFY viewChanged FINAL)

public:
    enum class Kind { sectionHeader, stateLine, finding, cardFooter, devHeading };
    Q_ENUM(Kind)
    enum class State { activating, scanning, empty };
    Q_ENUM(State)

    enum Role {
        KindRole = Qt::UserRole + 1,
        CategoryRole,     // raw value
        DeveloperRole,    // a developer area
        TitleRole,        // section: category title; finding: title on one line
        DetailRole,       // finding: detail on one line
        PathRole,         // finding: the exact path (actions, pasteboard)
        DisplayPathRole,  // finding: the path for the tooltip
        SizeTextRole,     // finding: its size; section: the found size
        StatusRole,       // finding: "safe", "likely", "blocked", "infoOnly"
        StatusLabelRole,
        ReasonRole,
        SelectedRole,
        SelectableRole,
        FirstInCardRole,
        LastInCardRole,
        SymbolRole,       // category symbol
        CheckStateRole,   // section: Qt::CheckState over its selectable findings
        SelectableCountRole,
        SelectedCountRole,
        StateRole,        // state line: State (role "lineState")
        StateTextRole,
        ExplanationRole,  // footer: the category's explanation
        KeyRole,
    };

    struct Input
    {
        QList<CleanupCategory> shown; // everyday areas first, then developer areas
        QHash<CleanupCategory, QList<CleanupItem>> items;
        // The identifiers of `items`, list by list (made when missing).
        QHash<CleanupCategory, QStringList> ids;
        // Blocked findings in `items` get no row. The lists are kept as
        // given (shared with the engine), never copied item by item.
        bool hidesBlocked = false;
        // Blocked findings that keep their row all the same: a clean held
        // them back, and they are still on disk.
        QSet<QString> heldBack;
        QSet<CleanupCategory> activating;
        bool isScanning = false;
        QSet<QString> selected;
        // Categories in which some identifier appears twice.
        QSet<CleanupCategory> twins;
    };

    explicit CleanupRowModel(QObject *parent = nullptr);

    // The cards' footers say where things go, which a setting decides: told anew.
    void refreshExplanations();

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Replaces the rows; rows that stay keep their delegates.
    void update(const Input &input);
    // Only the selection changed.
    void updateSelection(const QSet<QString> &selected);
    // Only the selection changed, and just so: every selectable finding of
    // the categories is `selected` now (all categories when empty) /
    // the findings of that identifier are `selected` now.
    void updateSelection(const QList<CleanupCategory> &categories, bool selected);
    // `row`, when it holds that finding, spares the search for it in a
    // category without twins.
    void updateSelection(CleanupCategory category, const QString &id, bool selected, int row = -1);

    QObject *view() const { return m_view; }
    void setView(QObject *view);

    // First row of a category's section, -1 when not shown.
    Q_INVOKABLE int rowOf(const QString &category) const;
    // Identifiers of the selectable findings of a category (all shown ones for an empty name).
    QSet<QString> selectableIds(const QString &category) const;
    // The categories whose findings are listed (not waiting behind a state line).
    QList<CleanupCategory> listedCategories() const;
    // Selectable findings in all shown categories, and how many of them are selected.
    int selectableCount() const { return m_selectableTotal; }
    int selectedSelectableCount() const { return m_selectedTotal; }
    // The finding of a row and its identifier, nullptr for other rows.
    const CleanupItem *itemAt(int row) const;
    const QString *idAt(int row) const;

signals:
    void countsChanged();
    void viewChanged();

private:
    struct Row
    {
        Kind kind = Kind::sectionHeader;
        CleanupCategory category = CleanupCategory::caches;
        int item = -1; // index in m_selected
        int pos = -1;  // index in its category's list
        State state = State::empty;
        bool first = false;
        bool last = false;
        bool selectable = false; // a finding that can be selected
        bool operator==(const Row &) const = default;
    };
    struct Counts
    {
        int selectable = 0;
        int selected = 0;
        qint64 size = 0;
        bool operator==(const Counts &) const = default;
    };

    using Lists = std::array<QList<CleanupItem>, 18>;
    using IdLists = std::array<QStringList, 18>;
    QString keyOf(const Row &row, const IdLists &ids) const;
    const CleanupItem &itemOf(const Row &row) const { return m_lists[size_t(row.category)].at(row.pos); }
    const QString &idOf(const Row &row) const { return m_idLists[size_t(row.category)].at(row.pos); }
    void recount();
    // The rows of each range [from, to): each finding row's selection
    // becomes `now(row)`; the counts follow, and the rows around the view
    // that changed are told.
    template<typename F>
    void reselect(const QList<std::pair<int, int>> &ranges, F now);
    // The rows that may have a delegate: around the list's view, all without one.
    std::pair<int, int> liveRows() const;

    QList<Row> m_rows;
    Lists m_lists;
    IdLists m_idLists;
    std::vector<bool> m_selected; // per finding row, by Row::item
    std::array<Counts, 18> m_counts{};
    // Per category: its section header row and the row after its footer; -1 when not shown.
    std::array<int, 18> m_sectionRow{};
    std::array<int, 18> m_sectionEnd{};
    std::array<bool, 18> m_twins{};
    QPointer<QObject> m_view;
    // The view's position and indexAt(), looked up once per view: a
    // selection change asks for them every time.
    QMetaProperty m_viewContentY, m_viewHeight;
    QMetaMethod m_viewIndexAt;
    QHash<CleanupCategory, qint64> m_sizes; // found size per shown category, blocked ones included when shown
    int m_selectableTotal = 0;
    int m_selectedTotal = 0;
};
