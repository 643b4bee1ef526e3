/*
 * Decides whether a downloaded update comes from its maker. verifyOrigin picks the proof: with a
 * Sparkle key the Ed25519 signature must verify, otherwise the download must have used https
 * throughout. The signature can be checked in two ways. StreamedSignature hashes the bytes while
 * they arrive and may only say yes; verifyEdDSA maps the finished file and gives the verdict in
 * all other cases. Both decode their texts with the same strict Base64 reader.
 */
#include "Verification.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <sodium.h>

#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace UpdateInstaller {

namespace {

// Callers mark the literal for the translation tools (QT_TRANSLATE_NOOP).
InstallError rejected(const char *text) { return {QCoreApplication::translate("UpdateInstaller", text), true}; }

// Standard Base64 with padding and nothing ignored; none when it is not that.
std::optional<QByteArray> strictBase64(const QString &text)
{
    // Empty text is valid here and gives zero bytes, so callers must check the length of the
    // result.
    const QByteArray in = text.toUtf8();
    // Room for every full group of four characters plus a spare one: a key of 44 characters gets
    // 36 bytes, of which 32 are used.
    QByteArray out(in.size() / 4 * 3 + 3, Qt::Uninitialized);
    size_t length = 0;
    const char *end = nullptr;
    // Because an end pointer is passed, libsodium stops at a foreign character without failing;
    // only the comparison with the end of the input refuses trailing text.
    if (sodium_base642bin(reinterpret_cast<unsigned char *>(out.data()), size_t(out.size()), in.constData(),
                          size_t(in.size()), nullptr, &length, &end, sodium_base64_VARIANT_ORIGINAL)
            != 0
        || end != in.constData() + in.size())
        return std::nullopt;
    out.resize(qsizetype(length));
    return out;
}

// A read-only view of a whole regular file, unmapped on destruction.
class MappedFile
{
public:
    explicit MappedFile(const QString &path)
    {
        // O_NOFOLLOW refuses a symbolic link as the last path component. O_NONBLOCK keeps the open
        // from hanging on a named pipe, which the file type test then turns away.
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            return;
        struct stat st{};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
            m_size = size_t(st.st_size);
            // mmap refuses a length of zero, so an empty file counts as open without a mapping,
            // and data() points to a static byte instead.
            if (m_size == 0) {
                m_ok = true;
            } else {
                // The mapping stays valid after the descriptor is closed, so only the mapping has
                // to be released later.
                void *p = ::mmap(nullptr, m_size, PROT_READ, MAP_PRIVATE, fd, 0);
                if (p != MAP_FAILED) {
                    m_data = p;
                    m_ok = true;
                    ::madvise(p, m_size, MADV_SEQUENTIAL);
                }
            }
        }
        ::close(fd);
    }
    ~MappedFile()
    {
        if (m_data)
            ::munmap(m_data, m_size);
    }
    // A copy would unmap the same range a second time.
    MappedFile(const MappedFile &) = delete;
    MappedFile &operator=(const MappedFile &) = delete;

    bool isOpen() const { return m_ok; }
    const unsigned char *data() const
    {
        static const unsigned char empty = 0;
        return m_data ? static_cast<const unsigned char *>(m_data) : &empty;
    }
    size_t size() const { return m_size; }

private:
    void *m_data = nullptr;
    size_t m_size = 0;
    bool m_ok = false;
};

// The order of the group: a signature's scalar S must lie below it.
constexpr unsigned char kOrder[32] = {0xed, 0xd3, 0xf5, 0x5c, 0x1a, 0x63, 0x12, 0x58, 0xd6, 0x9c, 0xf7,
                                      0xa2, 0xde, 0xf9, 0xde, 0x14, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10};

bool isCanonicalScalar(const unsigned char *s)
{
    // The numbers are little-endian, so the highest byte comes first and the first difference
    // decides: a top byte of 0x0f against 0x10 is below at once, 0x11 is not, and 0x10 moves on to
    // the next byte.
    for (int i = 31; i >= 0; --i) {
        if (s[i] != kOrder[i])
            return s[i] < kOrder[i];
    }
    // All bytes are equal: the order itself is not below the order.
    return false;
}

} // namespace

// The header keeps the hash state as raw bytes; 256 must stay the size of m_state there, or the
// hash would write past it.
static_assert(sizeof(crypto_hash_sha512_state) <= 256, "StreamedSignature's state is too small");

StreamedSignature::StreamedSignature(const QString &signature, const QString &publicKey)
    : m_signatureText(signature), m_keyText(publicKey)
{
    // Only a negative result is a failure; libsodium returns 1 when it was initialised before.
    if (sodium_init() < 0)
        return;
    const std::optional<QByteArray> key = strictBase64(publicKey);
    const std::optional<QByteArray> sig = strictBase64(signature);
    // Leaves the object inactive with its buffers unset, which is why add() and passed() test
    // m_active before touching them.
    if (!key || key->size() != crypto_sign_PUBLICKEYBYTES || !sig || sig->size() != crypto_sign_BYTES)
        return;
    std::memcpy(m_signature, sig->constData(), sizeof m_signature);
    std::memcpy(m_key, key->constData(), sizeof m_key);
    // Ed25519 hashes R, the key, then the message.
    auto *state = reinterpret_cast<crypto_hash_sha512_state *>(m_state);
    crypto_hash_sha512_init(state);
    // These 64 bytes must go in ahead of the file, so the signature has to be known before the
    // download's first byte is added.
    crypto_hash_sha512_update(state, m_signature, 32);
    crypto_hash_sha512_update(state, m_key, 32);
    m_active = true;
}

void StreamedSignature::add(const char *data, qint64 size)
{
    // Bytes that come after passed() are ignored, as the hash is closed by then.
    if (m_active && !m_finished && size > 0)
        crypto_hash_sha512_update(reinterpret_cast<crypto_hash_sha512_state *>(m_state),
                                  reinterpret_cast<const unsigned char *>(data), size_t(size));
}

bool StreamedSignature::passed()
{
    if (!m_active)
        return false;
    // Closing the hash uses up its state, so the first verdict is kept and given again.
    if (m_finished)
        return m_passed;
    m_finished = true;
    unsigned char hash[64];
    crypto_hash_sha512_final(reinterpret_cast<crypto_hash_sha512_state *>(m_state), hash);
    unsigned char h[32];
    // Brings the 64-byte hash down to a 32-byte scalar below the group order, the form the
    // multiplication takes.
    crypto_core_ed25519_scalar_reduce(h, hash);
    // [S]B - [h]A must give R again, as libsodium's check computes it. Every
    // step refuses what libsodium's check would refuse, and some rarer
    // things as well (a key outside the main subgroup, S = 0): those go to
    // the full check.
    const unsigned char *r = m_signature;
    const unsigned char *s = m_signature + 32;
    // The encoding of the neutral element: a first byte of 1, the rest zero.
    static const unsigned char identity[32] = {1};
    unsigned char sb[32], ha[32], rcheck[32];
    // The chain stops at the first failure, so sb, ha and rcheck are read only after the call that
    // fills them has succeeded.
    m_passed = isCanonicalScalar(s) && crypto_core_ed25519_is_valid_point(m_key)
        && crypto_scalarmult_ed25519_base_noclamp(sb, s) == 0 && crypto_scalarmult_ed25519_noclamp(ha, h, m_key) == 0
        && crypto_core_ed25519_sub(rcheck, sb, ha) == 0 && std::memcmp(rcheck, r, 32) == 0
        && std::memcmp(r, identity, 32) != 0;
    return m_passed;
}

std::optional<InstallError> verifyEdDSA(const QString &file, const QString &signature, const QString &publicKey)
{
    if (sodium_init() < 0)
        return rejected(
            QT_TRANSLATE_NOOP("UpdateInstaller", "Signatur oder Schlüssel des Herstellers sind nicht lesbar."));
    const std::optional<QByteArray> key = strictBase64(publicKey);
    if (!key || key->size() != crypto_sign_PUBLICKEYBYTES)
        return rejected(
            QT_TRANSLATE_NOOP("UpdateInstaller", "Signatur oder Schlüssel des Herstellers sind nicht lesbar."));
    const std::optional<QByteArray> sig = strictBase64(signature);
    if (!sig)
        return rejected(
            QT_TRANSLATE_NOOP("UpdateInstaller", "Signatur oder Schlüssel des Herstellers sind nicht lesbar."));

    // Opened only after both texts were decoded, so an unreadable key is reported without touching
    // the file. A file that cannot be read is not reported as a verification failure.
    const MappedFile mapped(file);
    if (!mapped.isOpen())
        return InstallError{QCoreApplication::translate("UpdateInstaller", "Die geladene Datei ließ sich nicht lesen."), false};
    // A signature of the wrong length cannot match, which is what it is told.
    if (sig->size() != crypto_sign_BYTES
        || crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(sig->constData()), mapped.data(),
                                       mapped.size(), reinterpret_cast<const unsigned char *>(key->constData()))
            != 0)
        return rejected(QT_TRANSLATE_NOOP(
            "UpdateInstaller", "Die Signatur des Updates passt nicht zum Schlüssel des Herstellers."));
    return std::nullopt;
}

std::optional<InstallError> verifyOrigin(const DownloadedFile &download, const UpdateInfo &info,
                                         bool skipVerification, bool *isSigned)
{
    return verifyOrigin(download, info, skipVerification, isSigned, nullptr);
}

std::optional<InstallError> verifyOrigin(const DownloadedFile &download, const UpdateInfo &info,
                                         bool skipVerification, bool *isSigned, StreamedSignature *streamed)
{
    // Set first, so that a skipped check, a failure or a pass by https alone leaves it false.
    if (isSigned)
        *isSigned = false;
    if (skipVerification)
        return std::nullopt;
    const UpdateMechanism &mechanism = info.mechanism;
    // Once a key is known, the signature is required: a missing one is refused even when the
    // download was https throughout.
    if (mechanism.kind == UpdateMechanism::Kind::sparkle && mechanism.publicKey) {
        const std::optional<QString> signature = info.sparkleItem ? info.sparkleItem->edSignature : std::nullopt;
        if (!signature)
            return rejected(QT_TRANSLATE_NOOP("UpdateInstaller", "Das Update ist nicht vom Hersteller signiert."));
        // The streamed result counts only for this same signature and key. A no from it is not
        // final; the file is then read in full. All bytes must have been added by now, because
        // passed() closes the hash.
        if (!(streamed && streamed->isFor(*signature, *mechanism.publicKey) && streamed->passed())) {
            if (auto failure = verifyEdDSA(download.path, *signature, *mechanism.publicKey))
                return failure;
        }
        // The maker's signature proves the file whatever carried it.
        if (isSigned)
            *isSigned = true;
        return std::nullopt;
    }
    // Without a signature only the transport vouches for the file, so every
    // hop counts, not just the address the feed named.
    if (!download.isHttpsOnly())
        return rejected(QT_TRANSLATE_NOOP(
            "UpdateInstaller", "Das Update wurde unverschlüsselt geladen und ist nicht vom Hersteller signiert."));
    return std::nullopt;
}

bool isPackage(const UpdateInfo &info)
{
    if (!info.sparkleItem)
        return false;
    const SparkleItem &item = *info.sparkleItem;
    // A substring is enough, so a value such as interactive-package also counts.
    if (item.installationType && item.installationType->contains(QLatin1String("package")))
        return true;
    // Taking the path leaves out any query, and only the last suffix counts: App.PKG?x=1 gives
    // pkg, while App.pkg.zip gives zip and is no package by its name.
    const QString extension =
        item.downloadURL ? QFileInfo(item.downloadURL->path()).suffix().toLower() : QString();
    return extension == QLatin1String("pkg") || extension == QLatin1String("mpkg");
}

} // namespace UpdateInstaller
