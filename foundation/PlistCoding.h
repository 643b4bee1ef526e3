#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>

// Property lists in their two file forms, binary ("bplist00") and XML, read
// and written by our own code: the files come from places the app does not
// control (other applications' Info.plist, disk images, preferences), so a
// reader must never abort, hang or recurse without bound, whatever the bytes.
//
// Values: bool, qint64, double, QString, QByteArray, QDateTime (UTC, whole
// milliseconds, any year QDateTime can hold), QVariantList and QVariantMap.
// Unsigned integers above the qint64 range read back as their two's-complement
// qint64; a binary 16-byte integer beyond both ranges is out of range. Readers
// skip values of kinds the app has no use for (null, sets, values that are out
// of range) and refuse malformed files as a whole.
// Pure functions; safe from any thread.
namespace PlistCoding {

// Deepest nesting of arrays and dictionaries a reader accepts.
inline constexpr int maxDepth = 256;

// What a reader may build from one file, so that no file under the 4 MiB a
// caller reads (PropertyList::defaultLimit) costs more than a few dozen
// megabytes while it is read; past a bound the file is refused as a whole,
// with its reason.
// XML: no document type with declarations of its own (a property list never
// declares an entity; an empty internal subset declares nothing), no
// reference to an entity nothing declares, at most maxAttributes attributes
// on one element (<plist version="1.0"> has one). Names are read as written:
// a property list has no namespaces.
// Binary: what the reader builds, shared references followed, is counted in
// units of builtUnitBytes, the heap one value takes in its array; a
// dictionary entry takes four, an array or dictionary two more (measured,
// with the allocator's share). One unit for the root and for each element of
// an array or entry of a dictionary, whether its value is kept or skipped;
// entryUnits more for each entry; containerUnits more for each array or
// dictionary, counted before its elements are read; and for each string or
// piece of data, decoded once however often it is referred to, leafUnits plus
// its bytes in memory (two per character) over builtUnitBytes, rounded up. At
// most maxBuiltUnits, 64 MiB of heap; real files, mostly distinct strings,
// build a small part of it. Besides, the strings and data handed out, counted
// at every reference as the file holds them, come to at most maxSharedFactor
// times the file's bytes (plus a mebibyte).
inline constexpr int maxAttributes = 16;
inline constexpr qint64 builtUnitBytes = 32;
inline constexpr qint64 entryUnits = 3;
inline constexpr qint64 containerUnits = 2;
inline constexpr qint64 leafUnits = 3;
inline constexpr qint64 maxBuiltUnits = (qint64(64) << 20) / builtUnitBytes;
inline constexpr qint64 maxSharedFactor = 64;

// Seconds between 1970-01-01 and the property-list epoch 2001-01-01 (UTC).
inline constexpr qint64 epochOffsetSeconds = 978307200;

// None for a refused file; then `failure` (when given) holds a German
// sentence saying why.
std::optional<QVariant> readBinary(const QByteArray &bytes, QString *failure = nullptr);
std::optional<QVariant> readXml(const QByteArray &bytes, QString *failure = nullptr);
// By the leading magic: binary when it starts with "bplist", else XML.
std::optional<QVariant> read(const QByteArray &bytes, QString *failure = nullptr);

// `root` in the stored forms listed above (Defaults::normalized). Empty when
// it holds something else, or, for XML, text that XML 1.0 cannot carry.
QByteArray writeBinary(const QVariant &root);
QByteArray writeXml(const QVariant &root);

// Seconds since 2001 as a date, rounded to the millisecond; nullopt for NaN,
// infinities and dates beyond QDateTime's range.
std::optional<QDateTime> dateFromPlistSeconds(double seconds);
double plistSecondsFromDate(const QDateTime &date);

} // namespace PlistCoding
