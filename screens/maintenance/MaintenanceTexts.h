#pragma once

#include "MaintenanceCenter.h"
#include "Readings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>

#include <optional>

// Every text of the maintenance screen, built from plain values. Pure and
// callable on any thread; texts are looked up when built.
class MaintenanceTexts
{
    Q_DECLARE_TR_FUNCTIONS(MaintenanceTexts)

public:
    using Job = MaintenanceCenter::Job;

    // Seconds a job is expected to take (purgeable: 1 without snapshots).
    static int seconds(Job job, bool hasSnapshots);
    static QString durationText(const QList<Job> &jobs, bool hasSnapshots);
    static QString runAllMessage(const QList<Job> &jobs, int snapshotCount, bool helperEnabled);
    static QString summaryText(const MaintenanceCenter::Summary &summary);
    static QString snapshotMessage(int count);
    static QString snapshotSummary(const QList<LocalSnapshot> &snapshots, const QLocale &locale);

    // The run-all bar.
    static QString countLine(int count);
    static QString selectionLine(const QList<Job> &jobs, bool hasSnapshots, bool needsPassword);
    static QString passLine(const QList<Job> &queue, int queueIndex);
    static QString stopNote(bool cancelRequested);
    static QString progressLabel(const QList<Job> &queue, int queueIndex);
    static double progressFraction(const QList<Job> &queue, int queueIndex);

    // Cards.
    static QString cardText(Job job);
    static QString buttonText(Job job);
    static QString purgeableDisabledHint();
    static QString lastRunText(const std::optional<QDateTime> &date, const QDateTime &now, const QLocale &locale);
    static QString spotlightLine(const std::optional<QString> &status);
    // With `helperRefusal`, why the helper cannot be set up replaces the way to it.
    static QString noteText(bool helperEnabled, const std::optional<QString> &helperRefusal = std::nullopt);

    // Panels; sizes below zero show as zero.
    static qint64 usedMemory(const MemoryStats &m);
    static QString size(qint64 bytes);
    static QString pressureLine(const MemoryStats &m);
    static QString memoryValue(const MemoryStats &m);
    static QString purgeableSize(const DiskStats &d);
};
