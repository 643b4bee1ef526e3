#pragma once

#include "Download.h"
#include "InstallStep.h"
#include "UpdateInfo.h"

#include <QString>

#include <optional>

// Proof of origin and identity of a downloaded update. Every check returns
// none when it passed, else the InstallError to report (isVerification true
// only for origin and signature failures). The tool checks block their caller
// (pkgutil up to 120 s, codesign up to 300 s and 60 s, spctl up to 300 s): run
// them on the install run's worker. None of them changes anything on disk.
namespace UpdateInstaller {

// Ed25519 signature (Base64) over the whole file, with the maker's public key
// (Base64 of the raw 32 bytes). The file is mapped read-only, never copied.
std::optional<InstallError> verifyEdDSA(const QString &file, const QString &signature, const QString &publicKey);

// The Ed25519 signature of a download checked in the pass that writes it: the
// hash the check needs is taken from the bytes as they reach the file, so the
// file is not read again. Only a pass is taken from it; anything else is
// decided by verifyEdDSA on the file, so that the verdict is always
// libsodium's own.
class StreamedSignature
{
public:
    // Inactive when the signature or the key is not readable as such.
    StreamedSignature(const QString &signature, const QString &publicKey);
    bool isActive() const { return m_active; }
    // The next bytes of the file, in order.
    void add(const char *data, qint64 size);
    // The signature verifies over exactly the bytes added.
    bool passed();
    // Made with this signature and key.
    bool isFor(const QString &signature, const QString &publicKey) const
    {
        return signature == m_signatureText && publicKey == m_keyText;
    }

private:
    QString m_signatureText;
    QString m_keyText;
    bool m_active = false;
    bool m_finished = false;
    bool m_passed = false;
    unsigned char m_signature[64];
    unsigned char m_key[32];
    alignas(16) unsigned char m_state[256]; // crypto_hash_sha512_state
};

// Where the file came from, unless skipVerification: with the maker's key the
// appcast signature must verify (any scheme); without one every hop of the
// download must have been https. `isSigned` (optional) tells whether the
// signature proved it, which spares the package its team comparison.
std::optional<InstallError> verifyOrigin(const DownloadedFile &download, const UpdateInfo &info,
                                         bool skipVerification, bool *isSigned = nullptr);
// The same, taking a pass of `streamed` (made with the item's signature and
// the maker's key over the download's bytes) in place of reading the file.
std::optional<InstallError> verifyOrigin(const DownloadedFile &download, const UpdateInfo &info,
                                         bool skipVerification, bool *isSigned, StreamedSignature *streamed);

// An installer package signed by an Apple-issued certificate; with `teamID`,
// its leaf certificate must belong to that team.
std::optional<InstallError> verifyPackage(const QString &package, const std::optional<QString> &teamID);

// The new bundle is the same application, has its executable, runs on this
// Mac and its macOS; unless skipVerification also a valid code signature, the
// installed team and Gatekeeper's consent. The first failing test decides.
std::optional<InstallError> verifyApp(const QString &app, const InstalledApp &installed, bool skipVerification);
// The same for a Mac of the given kind (tests).
std::optional<InstallError> verifyApp(const QString &app, const InstalledApp &installed, bool skipVerification,
                                      bool appleSilicon);

// Whether the update will be an installer package, judged from its appcast
// item alone.
bool isPackage(const UpdateInfo &info);

// A character below U+0020 or U+007F: refused in every name that comes
// from a download (the tools that check it echo names line by line).
bool hasControlCharacter(const QString &name);

} // namespace UpdateInstaller
