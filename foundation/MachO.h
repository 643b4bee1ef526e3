#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// A reader of Mach-O headers: which processor slices an executable holds.
// Thin and fat (universal) files, 32 and 64 bit, either byte order. A file that
// is not Mach-O, or whose headers run past its end, has no slices.
namespace MachO {

struct Slice
{
    quint32 cpuType = 0;
    quint32 cpuSubtype = 0; // capability bits masked off
    bool operator==(const Slice &) const = default;
};

// The slices of the file at `path`; empty when it is not a readable Mach-O file.
QList<Slice> slices(const QString &path);
QList<Slice> slices(const QByteArray &bytes);

// The name the platform's tools print for a slice ("x86_64", "arm64e", …), or
// "cputype<n>" style text for an unknown processor.
QString architectureName(const Slice &slice);

// architectureName() of every slice, in file order.
QStringList architectureNames(const QString &path);

} // namespace MachO
