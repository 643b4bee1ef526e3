#pragma once

// The generated world of the update install benchmark: for each size a
// Bench.app 1.0 to install over and a stored zip of Bench.app 2.0, both
// carrying that many megabytes of incompressible data, the zip signed with a
// throw-away Ed25519 key. Everything is made from fixed seeds: the same bytes
// on every machine.

#include <QByteArray>
#include <QString>

namespace UpdateInstallWorld {

inline const QString bundleID = QStringLiteral("com.example.Bench");

// <data>/v1-<mb>/Bench.app
QString installedTemplate(const QString &data, int mb);
// <data>/Bench-<mb>.zip, its signature in <data>/Bench-<mb>.zip.sig (Base64)
QString archive(const QString &data, int mb);
// Makes both bundles and the signed zip of every size; the public key (Base64)
// goes to <data>/key.pub. False when anything could not be written.
bool generate(const QString &data, const QList<int> &sizesMb);
// Names the world's make-up: data generated under another name is made anew.
inline const QString generatedMarker = QStringLiteral("generated-seeded");

QByteArray readFile(const QString &path);
bool writeFile(const QString &path, const QByteArray &bytes);

} // namespace UpdateInstallWorld
