#pragma once

#include "UpdateInfo.h"

#include <QColor>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The words of the updates screen. Each is a small value type over a closed
// set of cases (switch on it, compare it, read its texts); raw values are the
// case names. Texts are looked up in the current language on every read.

// How the new version of an available update reaches the Mac.
class UpdateKind
{
    Q_GADGET
    Q_PROPERTY(QString rawValue READ rawValue FINAL)
    Q_PROPERTY(QString title READ title FINAL)
    Q_PROPERTY(QString buttonTitle READ buttonTitle FINAL)
    Q_PROPERTY(QString explanation READ explanation FINAL)

public:
    enum Case { install, appStore, inApp, website };
    Q_ENUM(Case)

    constexpr UpdateKind(Case value = install)
        : m_value(value)
    {
    }
    constexpr operator Case() const { return m_value; }

    // In case order: the order of the cards and of the filter's entries.
    static QList<UpdateKind> allCases();
    // Exactly the four raw values; "all" and anything else is none.
    static std::optional<UpdateKind> fromRawValue(const QString &raw);
    // The kind follows only the case of the action; no action, no kind.
    static std::optional<UpdateKind> fromAction(const std::optional<UpdateInfo::Action> &action);

    QString rawValue() const;
    // Names the kind in the filter and on its card.
    QString title() const;
    // The row's main button.
    QString buttonTitle() const;
    // The trailing text of the kind's card.
    QString explanation() const;

private:
    Case m_value;
};

// The two ways the available updates are laid out.
class UpdateArrangement
{
    Q_GADGET
    Q_PROPERTY(QString rawValue READ rawValue FINAL)
    Q_PROPERTY(QString title READ title FINAL)

public:
    enum Case { byName, byKind };
    Q_ENUM(Case)

    constexpr UpdateArrangement(Case value = byName)
        : m_value(value)
    {
    }
    constexpr operator Case() const { return m_value; }

    static QList<UpdateArrangement> allCases();
    static std::optional<UpdateArrangement> fromRawValue(const QString &raw);
    // A stored value that is neither raw value reads as byName.
    static UpdateArrangement stored(const QString &raw);

    QString rawValue() const;
    QString title() const;

private:
    Case m_value;
};

// The one-word verdict of a compact row: where an application stands with
// respect to a newer version. Its colours are Theme colours, named so that
// QML follows the appearance (`Theme[pill.textColorName]`).
class UpdateStatusPill
{
    Q_GADGET
    QML_VALUE_TYPE(updateStatusPill)
    Q_PROPERTY(QString rawValue READ rawValue FINAL)
    Q_PROPERTY(QString label READ label FINAL)
    Q_PROPERTY(QString explanation READ explanation FINAL)
    Q_PROPERTY(QString textColorName READ textColorName FINAL)
    Q_PROPERTY(QString fillColorName READ fillColorName FINAL)

public:
    enum Case { available, skipped, pending, fromVendor, selfUpdating, unconfirmed, upToDate, unknown };
    Q_ENUM(Case)

    constexpr UpdateStatusPill(Case value = unknown)
        : m_value(value)
    {
    }
    constexpr operator Case() const { return m_value; }

    // The pill of a checked application; never `skipped` (only a section
    // that lists skipped versions names it).
    static UpdateStatusPill of(const UpdateInfo &info);
    // In case order: the order in which the grid measures the labels.
    static QList<UpdateStatusPill> allCases();
    static std::optional<UpdateStatusPill> fromRawValue(const QString &raw);

    QString rawValue() const;
    QString label() const;
    QString explanation() const;
    QString textColorName() const;
    QString fillColorName() const;
    // The two colours in the current appearance.
    QColor textColor() const;
    QColor fillColor() const;

private:
    Case m_value;
};

// One entry of the kind filter's menu: "all", a divider, then each kind that
// has available updates, with its count.
struct UpdateKindMenuEntry
{
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title FINAL)
    Q_PROPERTY(QString value MEMBER value FINAL)
    Q_PROPERTY(bool isDivider MEMBER isDivider FINAL)
    Q_PROPERTY(bool isChosen MEMBER isChosen FINAL)

public:
    QString title;
    QString value; // "all" or a kind's raw value; empty for the divider
    bool isDivider = false;
    bool isChosen = false; // equals the filter; a bogus filter marks none
    bool operator==(const UpdateKindMenuEntry &) const = default;
};

namespace UpdateKindFilter {
// "all" keeps every update; a kind's raw value keeps the updates of that
// kind; anything else keeps nothing.
bool keeps(const QString &filter, const std::optional<UpdateKind> &kind);
// The menu for the kinds of the available updates (one entry per update,
// none for an update without a kind) and the current filter.
QList<UpdateKindMenuEntry> menu(const QList<std::optional<UpdateKind>> &kinds, const QString &filter);
} // namespace UpdateKindFilter

// QML face of the vocabulary.
class UpdateVocabularyQml : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(UpdateVocabulary)
    QML_SINGLETON

public:
    explicit UpdateVocabularyQml(QObject *parent = nullptr)
        : QObject(parent)
    {
    }
    // The pill of a raw value ("unknown" for anything else).
    Q_INVOKABLE UpdateStatusPill pill(const QString &raw) const;
    // The eight raw values in case order.
    Q_INVOKABLE QStringList pillNames() const;
    Q_INVOKABLE QStringList kinds() const;
    Q_INVOKABLE QString kindTitle(const QString &raw) const;
    Q_INVOKABLE QString kindExplanation(const QString &raw) const;
    Q_INVOKABLE QStringList arrangements() const;
    Q_INVOKABLE QString arrangementTitle(const QString &raw) const;
};

Q_DECLARE_METATYPE(UpdateKind)
Q_DECLARE_METATYPE(UpdateArrangement)
Q_DECLARE_METATYPE(UpdateStatusPill)
Q_DECLARE_METATYPE(UpdateKindMenuEntry)
