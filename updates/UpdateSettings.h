#pragma once

#include <QString>

// Addresses of the outside services that update discovery asks, stored in the
// user defaults so that a test (or an administrator) can point them elsewhere;
// each falls back to the real service. Any thread (Defaults is locked).
namespace UpdateSettings {

// "updateLookupEndpoint": the store's lookup service, path "/lookup".
QString lookupEndpoint();
// "updateStorePageHost": host of the store links ("macappstore://<host>/app/id…").
QString storePageHost();
// "updateCaskIndexURL": Homebrew's cask catalogue.
QString caskIndexURL();
// "updateGitHubBase": the code-hosting address up to the owner.
QString githubBase();
// "updateTrustedCertificates": extra trusted CA certificates (PEM text); verification stays on.
QByteArray extraCertificates();

} // namespace UpdateSettings
