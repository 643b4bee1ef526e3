#pragma once

#include "AppRecords.h"

#include <QString>

#include <optional>

// Small file-system answers shared by removal and restore.
namespace RemoverSupport {

// lstat succeeds.
bool exists(const QString &path);
// lstat fails with ENOENT or ENOTDIR: the item is gone. Any other failure (an
// unsearchable parent) proves nothing.
bool isGone(const QString &path);
QString parentOf(const QString &path);
QString uidText();

// Why the item at `path` stays whole: it is a mount of its own or lies on
// another volume than its folder; with `whole` (a move, which would carry
// along what is mounted inside, or a privileged batch, whose shell line
// cannot judge what it enters) also a mount point below it. Nothing when
// it may go. The reason names the Mac path.
std::optional<QString> keptForVolume(const QString &path, bool whole);

// The record of a parent folder a removal emptied and took along.
Leftover emptiedFolder(const QString &path, bool requiresAdmin, const std::optional<QString> &trashed);

} // namespace RemoverSupport
