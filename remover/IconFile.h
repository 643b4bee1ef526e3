#pragma once

#include <QImage>
#include <QString>

// Reads "--icon" through Qt's image plugins (.icns included). Only a regular
// file of sane size is read: a FIFO or a device is never waited on.
namespace IconFile {

inline constexpr qint64 maxBytes = 32 * 1024 * 1024;

// A null image when the path is empty or names nothing that loads.
QImage load(const QString &path);

} // namespace IconFile
