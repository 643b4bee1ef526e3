/*
 * Turns a stat result into a small comparable record, and that record into JSON and back. Both
 * lookups stat a final link itself and go through of(), so a record taken by path and one taken
 * through a folder descriptor compare field by field. A caller keeps one record, takes another
 * later and asks the first whether the second still matches.
 */
#include "ItemIdentity.h"

#include <QFile>

#include <fcntl.h>

ItemIdentity ItemIdentity::of(const struct stat &st)
{
    return ItemIdentity{quint64(st.st_dev),           quint64(st.st_ino),          quint32(st.st_mode & S_IFMT),
                        qint64(st.st_ctim.tv_sec),    qint64(st.st_ctim.tv_nsec), qint64(st.st_size)};
}

std::optional<ItemIdentity> ItemIdentity::at(const QString &path)
{
    struct stat st{};
    // Any lstat failure gives nullopt, so a caller cannot tell a denied path from an absent one.
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return of(st);
}

std::optional<ItemIdentity> ItemIdentity::at(int dirFd, const char *name)
{
    struct stat st{};
    if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return of(st);
}

bool ItemIdentity::matches(const ItemIdentity &now, Facts facts) const
{
    if ((facts & sameFile) && !isSameFile(now))
        return false;
    if ((facts & kind) && type != now.type)
        return false;
    if ((facts & changeTime) && (changedSeconds != now.changedSeconds || changedNanoseconds != now.changedNanoseconds))
        return false;
    // A record without a size still matches on the other facts, whereas operator== counts a size
    // on one side only as a difference.
    if ((facts & size) && bytes && now.bytes && *bytes != *now.bytes)
        return false;
    return true;
}

QJsonObject ItemIdentity::toJson() const
{
    QJsonObject o{{QStringLiteral("device"), QString::number(device)},
                  {QStringLiteral("inode"), QString::number(inode)},
                  {QStringLiteral("type"), QString::number(type)},
                  {QStringLiteral("changedSeconds"), QString::number(changedSeconds)},
                  {QStringLiteral("changedNanoseconds"), QString::number(changedNanoseconds)}};
    if (bytes)
        o.insert(QStringLiteral("size"), QString::number(*bytes));
    return o;
}

std::optional<ItemIdentity> ItemIdentity::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    // A missing key, or a value that is not a string, gives an empty text; the number parsing
    // below refuses that, so one check covers missing and malformed keys.
    const auto text = [&](const char *key) { return o.value(QLatin1String(key)).toString(); };
    bool ok[5] = {};
    ItemIdentity id;
    id.device = text("device").toULongLong(&ok[0]);
    id.inode = text("inode").toULongLong(&ok[1]);
    id.type = text("type").toUInt(&ok[2]);
    id.changedSeconds = text("changedSeconds").toLongLong(&ok[3]);
    id.changedNanoseconds = text("changedNanoseconds").toLongLong(&ok[4]);
    for (const bool b : ok)
        if (!b)
            return std::nullopt;
    // An absent size leaves bytes empty, but one that is present and unreadable rejects the whole
    // record.
    if (o.contains(QLatin1String("size"))) {
        bool sized = false;
        const qint64 n = text("size").toLongLong(&sized);
        if (!sized)
            return std::nullopt;
        id.bytes = n;
    }
    return id;
}
