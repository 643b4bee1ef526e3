#pragma once

#include "InstallStep.h"

#include <QObject>
#include <QString>

// What is under way on one row of the updates list. Equal when case and
// payload are equal.
struct RowState
{
    Q_GADGET
    Q_PROPERTY(Kind kind MEMBER kind)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(QString stepLabel READ stepLabel)
    Q_PROPERTY(QVariant fraction READ fractionVariant)

public:
    enum class Kind { installing, watching, handedOff, done, failed, idle, openingApp };
    Q_ENUM(Kind)

    Kind kind = Kind::idle;
    UpdateInstaller::Step step; // installing only
    QString text;               // watching, handedOff, done, failed

    static RowState installing(const UpdateInstaller::Step &step) { return {Kind::installing, step, {}}; }
    static RowState withText(Kind kind, const QString &text) { return {kind, {}, text}; }
    static RowState watching(const QString &text) { return withText(Kind::watching, text); }
    static RowState handedOff(const QString &text) { return withText(Kind::handedOff, text); }
    static RowState done(const QString &text) { return withText(Kind::done, text); }
    static RowState failed(const QString &text) { return withText(Kind::failed, text); }
    static RowState openingApp() { return {Kind::openingApp, {}, {}}; }

    // A second action must not start on a busy row.
    bool isBusy() const { return kind == Kind::installing || kind == Kind::watching || kind == Kind::openingApp; }

    QString stepLabel() const { return kind == Kind::installing ? step.label() : QString(); }
    QVariant fractionVariant() const;

    bool operator==(const RowState &other) const
    {
        if (kind != other.kind)
            return false;
        if (kind == Kind::installing)
            return step == other.step;
        return text == other.text;
    }
};

// The message of a restore or of moving downloads to the Trash.
struct Notice
{
    Q_GADGET
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(bool ok MEMBER ok)

public:
    QString text;
    bool ok = false;
    bool operator==(const Notice &) const = default;
};
