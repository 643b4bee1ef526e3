#pragma once

// The generated world of the update check benchmark: 300 application bundles
// (100 appcast, 60 store, 40 Electron feeds, 100 found only in the cask index;
// 150 of them name a download page) and the answers of the services they ask.

#include "fixtures/HttpsFixture.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace UpdateCheckWorld {

inline constexpr int appCount = 300;
inline constexpr int caskCount = 7000;

// The host names the server's certificate and proxy admit.
QStringList hosts();
// The bundles under `root`/Applications and an empty home at `root`/Users/bench.
void generate(const QString &root);
bool writeFile(const QString &path, const QByteArray &bytes);
// The cask catalogue: about 3 KB a cask, the first 100 for the cask applications.
QByteArray caskIndex();
// The answer to one request; `index` is caskIndex(), made once.
HttpsFixture::Answer answer(const HttpsFixture::Hit &hit, const QByteArray &index);

} // namespace UpdateCheckWorld
