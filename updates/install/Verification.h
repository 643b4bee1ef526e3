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

// Where the file came from, unless skipVerification: with the maker's key the
// appcast signature must verify (any scheme); without one every hop of the
// download must have been https. `isSigned` (optional) tells whether the
// signature proved it, which spares the package its team comparison.
std::optional<InstallError> verifyOrigin(const DownloadedFile &download, const UpdateInfo &info,
                                         bool skipVerification, bool *isSigned = nullptr);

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
