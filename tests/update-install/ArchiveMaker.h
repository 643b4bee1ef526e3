/*
 * Builds test archives from a flat list of entries, written in list order through libarchive as
 * zip or gzipped tar. Small factories make the entries, and appItems() combines them into a
 * minimal bundle that can be extended before writeArchive() stores it. Names and link targets are
 * not checked here, which is what lets a test describe a hostile archive.
 */
#pragma once

// Writes zip and tar archives entry by entry, hostile ones included, so the
// tests need no tool to build their downloads.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

struct ArchiveItem
{
    QString name;
    char kind = 'f'; // f file, d folder, l link, c character device
    QByteArray content; // file bytes or link target
};

inline ArchiveItem file(const QString &name, const QByteArray &content = "x") { return {name, 'f', content}; }
inline ArchiveItem folder(const QString &name) { return {name, 'd', {}}; }
inline ArchiveItem symlinkItem(const QString &name, const QByteArray &target) { return {name, 'l', target}; }

// An app bundle's entries below `prefix` (which ends with ".app" or not).
inline QList<ArchiveItem> appItems(const QString &prefix, const QString &bundleID)
{
    // The bundle ID goes in without XML escaping, so it must not contain markup characters. The
    // executable name X has to match the file under Contents/MacOS below.
    const QByteArray plist = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                             "<key>CFBundleIdentifier</key><string>" + bundleID.toUtf8()
        + "</string><key>CFBundleExecutable</key><string>X</string></dict></plist>\n";
    return {folder(prefix), folder(prefix + "/Contents"), file(prefix + "/Contents/Info.plist", plist),
            folder(prefix + "/Contents/MacOS"), file(prefix + "/Contents/MacOS/X", "#!/bin/sh\nexit 0\n")};
}

inline bool writeArchive(const QString &path, bool zip, const QList<ArchiveItem> &items)
{
    archive *a = archive_write_new();
    if (zip) {
        archive_write_set_format_zip(a);
    } else {
        // Restricted pax writes plain tar headers and adds extended ones only where an entry needs
        // them.
        archive_write_set_format_pax_restricted(a);
        archive_write_add_filter_gzip(a);
    }
    bool ok = archive_write_open_filename(a, QFile::encodeName(path).constData()) == ARCHIVE_OK;
    for (const ArchiveItem &item : items) {
        archive_entry *e = archive_entry_new();
        archive_entry_set_pathname(e, QFile::encodeName(item.name).constData());
        switch (item.kind) {
        case 'd': archive_entry_set_filetype(e, AE_IFDIR); archive_entry_set_perm(e, 0755); break;
        case 'l':
            archive_entry_set_filetype(e, AE_IFLNK);
            archive_entry_set_perm(e, 0777);
            archive_entry_set_symlink(e, item.content.constData());
            break;
        case 'c': archive_entry_set_filetype(e, AE_IFCHR); archive_entry_set_perm(e, 0666); archive_entry_set_rdev(e, makedev(1, 3)); break;
        default:
            archive_entry_set_filetype(e, AE_IFREG);
            // Every regular file is made executable, so the bundle's X can be run after unpacking.
            archive_entry_set_perm(e, 0755);
            // The size has to be set before the header is written, since libarchive takes no more
            // data than the header declares.
            archive_entry_set_size(e, item.content.size());
        }
        // After the first failure the short circuit skips all further writing, but the loop still
        // creates and frees each entry.
        ok = ok && archive_write_header(a, e) == ARCHIVE_OK;
        if (item.kind == 'f' && !item.content.isEmpty())
            ok = ok && archive_write_data(a, item.content.constData(), item.content.size()) == item.content.size();
        archive_entry_free(e);
    }
    // Closing comes first in the condition so that it runs even after a failure; it writes the
    // archive's end, and its own error also makes the result false.
    ok = archive_write_close(a) == ARCHIVE_OK && ok;
    archive_write_free(a);
    return ok;
}
