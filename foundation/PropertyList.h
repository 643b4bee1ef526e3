#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <optional>

// Reading files the app does not control (other applications' Info.plist,
// preferences, receipts, tool state): regular files only, never through a
// link in the last component, never more than `maxBytes`. A FIFO or device is
// never opened for reading, so it cannot hang a scan.
namespace PropertyList {

inline constexpr qint64 defaultLimit = 4 << 20;

// The first `maxBytes` of the regular file at `path`; empty when it is not a
// regular file, is a link, or cannot be read.
QByteArray readRegularFile(const QString &path, qint64 maxBytes = defaultLimit);

// The property list (XML or binary) held by `bytes` when its root is a dictionary.
std::optional<QVariantMap> decodeDictionary(const QByteArray &bytes);

// readRegularFile + decodeDictionary.
std::optional<QVariantMap> readDictionary(const QString &path, qint64 maxBytes = defaultLimit);

// A strings table (InfoPlist.strings): a property list, or the text form
// `"key" = "value";` with comments, in UTF-8 or UTF-16 with a byte-order
// mark. None when it is neither.
std::optional<QVariantMap> decodeStrings(const QByteArray &bytes);

// The string at `key`, empty when absent or of another type.
QString string(const QVariantMap &dict, const QString &key);

} // namespace PropertyList
