/*
 * Makes the material for the install benchmark: per size an installed 1.0 bundle, a zip of its 2.0
 * successor and a signature for that zip, plus the public key to check it with. generate() runs
 * the steps in the order they depend on each other: key pair, both bundles, zip, signature.
 * Payload and keys come from hashed fixed texts instead of real randomness. The first step that
 * fails ends the run with false and leaves what was already written.
 */
#include "UpdateInstallWorld.h"

#include "fixtures/MacTree.h"
#include "update-install/InstallFixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>
#include <sodium.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace UpdateInstallWorld {

namespace {

constexpr qint64 kMiB = 1 << 20;

// The same seed every time: the world is the same on every machine, so the
// install result can be compared with a stored digest.
void seedFor(unsigned char seed[randombytes_SEEDBYTES], const QByteArray &what)
{
    // Hashes the text without a key down to seed length, so any difference in the text gives an
    // unrelated seed.
    crypto_generichash(seed, randombytes_SEEDBYTES, reinterpret_cast<const unsigned char *>(what.constData()),
                       size_t(what.size()), nullptr, 0);
}

// A bundle of the given version whose payload is `mb` MB of incompressible
// bytes (a seeded stream), written a mebibyte at a time.
bool makeBundle(const QString &app, const QString &version, int mb)
{
    const QString contents = app + QStringLiteral("/Contents");
    if (!QDir().mkpath(contents + QStringLiteral("/MacOS")) || !QDir().mkpath(contents + QStringLiteral("/Resources")))
        return false;
    const QByteArray plist = xmlPlist({{QStringLiteral("CFBundleIdentifier"), bundleID},
                                       {QStringLiteral("CFBundleName"), QStringLiteral("Bench")},
                                       {QStringLiteral("CFBundleExecutable"), QStringLiteral("Bench")},
                                       {QStringLiteral("CFBundleShortVersionString"), version},
                                       {QStringLiteral("CFBundleVersion"), version}});
    const QString exe = contents + QStringLiteral("/MacOS/Bench");
    // The executable bits set here matter later too: zipBundle() reads them to choose the mode
    // stored in the archive.
    if (!writeFile(contents + QStringLiteral("/Info.plist"), plist) || !writeFile(exe, nativeExecutable())
        || !QFile::setPermissions(exe, QFile::permissions(exe) | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther))
        return false;
    QFile payload(contents + QStringLiteral("/Resources/payload.bin"));
    if (!payload.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // One buffer serves the whole payload, so memory use stays at a mebibyte whatever `mb` is. It
    // can start uninitialized because each pass fills it completely.
    QByteArray chunk(kMiB, Qt::Uninitialized);
    for (int i = 0; i < mb; ++i) {
        unsigned char seed[randombytes_SEEDBYTES];
        // Version, size and chunk number all enter the seed, as in "Bench payload 2.0 10 3".
        // Without the number a payload would repeat one mebibyte; without the version, old and new
        // would be equal.
        seedFor(seed, "Bench payload " + version.toLatin1() + ' ' + QByteArray::number(mb) + ' ' + QByteArray::number(i));
        randombytes_buf_deterministic(chunk.data(), size_t(chunk.size()), seed);
        if (payload.write(chunk) != chunk.size())
            return false;
    }
    return true;
}

// A zip without compression of the bundle folder, entries in name order.
bool zipBundle(const QString &app, const QString &zip)
{
    QStringList paths{app};
    QDirIterator it(app, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << it.next();
    // QDirIterator promises no order, so the names are sorted. A folder's path is the start of its
    // children's paths, which puts it ahead of them in the archive.
    paths.sort();
    // Cutting off the parent folder leaves names that begin with "Bench.app/", so the zip unpacks
    // to the bundle itself.
    const QString base = QFileInfo(app).absolutePath() + QLatin1Char('/');

    struct archive *a = archive_write_new();
    archive_write_set_format_zip(a);
    archive_write_set_format_option(a, "zip", "compression", "store");
    bool ok = archive_write_open_filename(a, QFile::encodeName(zip).constData()) == ARCHIVE_OK;
    QByteArray chunk(kMiB, Qt::Uninitialized);
    for (const QString &path : paths) {
        if (!ok)
            break;
        const QFileInfo info(path);
        archive_entry *e = archive_entry_new();
        archive_entry_set_pathname(e, QFile::encodeName(path.mid(base.size())).constData());
        // No modification time is copied from the file, so the moment of generating does not enter
        // the archive.
        archive_entry_set_filetype(e, info.isDir() ? AE_IFDIR : AE_IFREG);
        archive_entry_set_perm(e, info.isDir() || info.isExecutable() ? 0755 : 0644);
        // The size has to be known before the header is written, as the data follows it.
        if (!info.isDir())
            archive_entry_set_size(e, info.size());
        ok = archive_write_header(a, e) == ARCHIVE_OK;
        // Freed before the result is looked at, so a failed header does not leak the entry.
        archive_entry_free(e);
        if (!ok || info.isDir())
            continue;
        QFile f(path);
        ok = f.open(QIODevice::ReadOnly);
        while (ok && !f.atEnd()) {
            const qint64 n = f.read(chunk.data(), chunk.size());
            // A read of 0 or less before the end counts as a failure, which also keeps the loop
            // from spinning.
            ok = n > 0 && archive_write_data(a, chunk.constData(), size_t(n)) == n;
        }
    }
    // Closing writes the zip's central directory, so its result counts as well. The call stands
    // left of && so that it runs even after an earlier failure.
    ok = archive_write_close(a) == ARCHIVE_OK && ok;
    archive_write_free(a);
    return ok;
}

// The detached Ed25519 signature of the whole file, read through a mapping.
QByteArray sign(const QString &path, const unsigned char *secretKey)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    // An empty file is refused, as a mapping of length 0 is not possible.
    if (fd < 0 || ::fstat(fd, &st) != 0 || st.st_size == 0)
        return {};
    // Signing in one call needs the message in one piece; the mapping provides that without a heap
    // copy of the archive. It stays valid after the descriptor is closed.
    void *p = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (p == MAP_FAILED)
        return {};
    QByteArray signature(crypto_sign_BYTES, Qt::Uninitialized);
    crypto_sign_detached(reinterpret_cast<unsigned char *>(signature.data()), nullptr,
                         static_cast<const unsigned char *>(p), size_t(st.st_size), secretKey);
    ::munmap(p, size_t(st.st_size));
    // 64 signature bytes become 88 characters of Base64. The failures above return an empty array,
    // which generate() tests for.
    return signature.toBase64();
}

} // namespace

QString installedTemplate(const QString &data, int mb)
{
    return data + QStringLiteral("/v1-%1/Bench.app").arg(mb);
}

QString archive(const QString &data, int mb) { return data + QStringLiteral("/Bench-%1.zip").arg(mb); }

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // An unreadable file and an empty one both give an empty array, so callers cannot tell them
    // apart.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces an existing file but creates no folders; generate() makes the data folder before its
// first call.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

bool generate(const QString &data, const QList<int> &sizesMb)
{
    // sodium_init() returns 1 when the library is already set up, so only a negative value is a
    // failure.
    if (sodium_init() < 0 || !QDir().mkpath(data))
        return false;
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
    // seedFor() writes randombytes_SEEDBYTES bytes. The call below fits because libsodium uses 32
    // for both seed sizes.
    unsigned char seed[crypto_sign_SEEDBYTES];
    seedFor(seed, "Bench signing key");
    crypto_sign_seed_keypair(publicKey, secretKey, seed);
    if (!writeFile(data + QStringLiteral("/key.pub"),
                   QByteArray(reinterpret_cast<const char *>(publicKey), sizeof publicKey).toBase64()))
        return false;
    for (const int mb : sizesMb) {
        const QString next = data + QStringLiteral("/v2-%1/Bench.app").arg(mb);
        if (!makeBundle(installedTemplate(data, mb), QStringLiteral("1.0"), mb)
            || !makeBundle(next, QStringLiteral("2.0"), mb) || !zipBundle(next, archive(data, mb)))
            return false;
        // Once zipped, the unpacked 2.0 bundle is no longer needed. Its parent v2 folder goes with
        // it, while the 1.0 bundle stays as the installed state.
        QDir(QFileInfo(next).absolutePath()).removeRecursively();
        // Signed after zipBundle() has closed the archive, because the signature covers the
        // finished file byte for byte.
        const QByteArray signature = sign(archive(data, mb), secretKey);
        if (signature.isEmpty() || !writeFile(archive(data, mb) + QStringLiteral(".sig"), signature))
            return false;
    }
    sodium_memzero(secretKey, sizeof secretKey);
    return true;
}

} // namespace UpdateInstallWorld
