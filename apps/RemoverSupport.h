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

// The record of a parent folder a removal emptied and took along.
Leftover emptiedFolder(const QString &path, bool requiresAdmin, const std::optional<QString> &trashed);

} // namespace RemoverSupport
