#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

#include <sys/stat.h>
#include <sys/types.h>

// What a question saw of one item, so that the step it allowed can tell,
// right before it acts, whether it still has that item: the very file
// (device and inode), its kind, its last status change (any write, rename,
// link count or mode change moves it) and its size. Taken from a stat of the
// item itself (a link as itself), compared by the facts the caller cares
// about, kept in journals as JSON. A plain value; thread-safe.
struct ItemIdentity
{
    // The facts a comparison looks at.
    enum Fact : unsigned {
        sameFile = 0x1,   // device and inode
        kind = 0x2,       // the S_IFMT bits
        changeTime = 0x4, // the status change time, to the nanosecond
        size = 0x8,       // where both sides know it
    };
    using Facts = unsigned;
    // The item as it was: nothing of it changed.
    static constexpr Facts unchanged = sameFile | kind | changeTime | size;
    // The same item of the same kind, whatever was done to it since.
    static constexpr Facts sameItem = sameFile | kind;

    quint64 device = 0;
    quint64 inode = 0;
    quint32 type = 0; // S_IFMT bits
    qint64 changedSeconds = 0;
    qint64 changedNanoseconds = 0;
    std::optional<qint64> bytes; // st_size; none in records that did not keep it

    static ItemIdentity of(const struct stat &st);
    // The item at the physical `path` itself (a final link not followed);
    // none where nothing is there.
    static std::optional<ItemIdentity> at(const QString &path);
    // `name` in the open folder `dirFd`, the same way.
    static std::optional<ItemIdentity> at(int dirFd, const char *name);

    // Whether `now` is still this item in each of `facts`.
    bool matches(const ItemIdentity &now, Facts facts = unchanged) const;
    bool isSameFile(const ItemIdentity &other) const { return device == other.device && inode == other.inode; }
    bool operator==(const ItemIdentity &) const = default;

    // The journal form: decimal strings under "device", "inode", "type",
    // "changedSeconds", "changedNanoseconds" (64-bit values survive JSON's
    // doubles), and "size" where known. fromJson reads what older versions
    // wrote (no "size"); none where a required key is missing or no number.
    QJsonObject toJson() const;
    static std::optional<ItemIdentity> fromJson(const QJsonValue &value);
};
