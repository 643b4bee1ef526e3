/*
 * Checks that a downloaded update is accepted or refused for the right reason: by its Ed25519
 * signature and the addresses it came over, by the signature of an installer package, and by the
 * contents and code signature of an app bundle. Apart from edDSAEdges the tests are data-driven: a
 * _data method fills the rows, and the method of the same name runs once per row, builds the files
 * that row asks for, calls UpdateInstaller and compares the outcome. The macOS tools codesign,
 * spctl and pkgutil are replaced by fakes that print and exit as the row says, and package and
 * appOrder also compare the calls these received. The signing key and the temporary folder are
 * shared by the tests and checked once in initTestCase.
 */
#include "InstallFixture.h"
#include "Verification.h"
#include "fixtures/MacTree.h"

#include <QProcess>
#include <QtTest>

namespace {

using UpdateInstaller::DownloadedFile;
using UpdateInstaller::InstallError;

namespace {

// The installed app and the update both carry this identifier. The comparison is case-sensitive:
// the otherCase row gives the update com.example.x and expects it to be refused as a different
// app.
const QString kIDVerification = QStringLiteral("com.example.X");
const QString kAppVerification = QStringLiteral("/Applications/X.app");
const QString kNew = QStringLiteral("/private/tmp/work/entpackt/X.app");
// The prefix rows use TEAM1234567, this value with one more digit. They would wrongly pass if the
// team were compared by its beginning instead of as a whole.
const QString kTeam = QStringLiteral("TEAM123456");

// The texts are compared word for word with what the installer returns, so new wording there has
// to be repeated here. This one stands for input that cannot be decoded: a key or signature that
// is not Base64, or a key that decodes to 31 bytes instead of 32.
const QString kUnreadable = QStringLiteral("Signatur oder Schlüssel des Herstellers sind nicht lesbar.");
// Key and signature could be read, but the signature does not fit. A signature of 63 bytes belongs
// here too, unlike a key of the wrong length.
const QString kMismatch = QStringLiteral("Die Signatur des Updates passt nicht zum Schlüssel des Herstellers.");
// A key is on record but the update brings no signature. Loading over https does not make up for
// that.
const QString kUnsigned = QStringLiteral("Das Update ist nicht vom Hersteller signiert.");
// Neither key nor signature, and at least one hop that was not https.
const QString kPlain = QStringLiteral("Das Update wurde unverschlüsselt geladen und ist nicht vom Hersteller signiert.");
const QString kPackageInvalid = QStringLiteral("Das Installationspaket ist nicht gültig signiert.");

// pkgutil --check-signature as it prints a Developer ID package; the leaf's
// line is passed in.
QByteArray developerPackage(const QByteArray &leaf)
{
    // Rows in package_data change this output by replacing exact pieces of it: the first line, the
    // status text and the name of the second certificate. A replace that finds nothing changes
    // nothing and reports nothing, so after an edit here those rows could still pass without
    // testing what they name. The leaf goes into entry 1 only; the two certificates above it stay
    // the same.
    return "Package \"Update.pkg\":\n"
           "   Status: signed by a developer certificate issued by Apple for distribution\n"
           "   Notarization: trusted by the Apple notary service\n"
           "   Signed with a trusted timestamp on: 2024-03-12 16:04:55 +0000\n"
           "   Certificate Chain:\n"
           "    1. " + leaf + "\n"
           "       Expires: 2027-02-01 22:12:15 +0000\n"
           "       SHA256 Fingerprint:\n"
           "           3F 0A 6D 8C 1B 72 54 E9 A1 0D 6F 7E 88 21 C3 4B 5A 9E 0F 12 D7 64\n"
           "           A8 B3 C5 19 E2 7F 40 68 9D 2C\n"
           "       ------------------------------------------------------------------------\n"
           "    2. Developer ID Certification Authority\n"
           "       Expires: 2027-02-01 22:12:15 +0000\n"
           "       SHA256 Fingerprint:\n"
           "           7A FC 9D 01 A6 2F 03 A2 DE 96 37 93 6D 4A FE 68 09 0D 2D E1 8D 03\n"
           "           F2 9C 88 CF B0 B1 BA 63 58 7F\n"
           "       ------------------------------------------------------------------------\n"
           "    3. Apple Root CA\n"
           "       Expires: 2035-02-09 21:40:36 +0000\n"
           "       SHA256 Fingerprint:\n"
           "           B0 B1 73 0E CB C7 FF 45 05 14 2C 49 F1 29 5E 6E DA 6B CA ED 7E 2C\n"
           "           68 C5 BE 91 B5 A1 10 01 F0 24\n\n";
}

// Apple's own software has no developer team: the leaf is plain "Software Update" with no
// identifier in brackets. It is accepted when no team is asked for. When one is asked for, it is
// refused and the signer is reported as "unbekannt".
const QByteArray kApplePackage = "Package \"InstallAssistant.pkg\":\n"
                                 "   Status: signed Apple Software\n"
                                 "   Certificate Chain:\n"
                                 "    1. Software Update\n"
                                 "       Expires: 2026-10-24 17:39:41 +0000\n"
                                 "       SHA256 Fingerprint:\n"
                                 "           C3 3B 4A 52 1D 8E 21 CE 0D 69 64 47 8E 77 8B 97 66 12 5D 5E 19 1D\n"
                                 "           07 A8 56 E0 83 1C 5B 6E 1C F2\n"
                                 "       ------------------------------------------------------------------------\n"
                                 "    2. Apple Software Update Certification Authority\n"
                                 "       Expires: 2030-05-06 21:40:36 +0000\n"
                                 "       SHA256 Fingerprint:\n"
                                 "           51 87 19 87 53 C5 5A 34 87 8D CF 4F 64 1F 0F 9E 91 1C 12 1D 24 B7\n"
                                 "           EC 6B 89 2C A8 2C 7A 9A AA C3\n"
                                 "       ------------------------------------------------------------------------\n"
                                 "    3. Apple Root CA\n"
                                 "       Expires: 2035-02-09 21:40:36 +0000\n"
                                 "       SHA256 Fingerprint:\n"
                                 "           B0 B1 73 0E CB C7 FF 45 05 14 2C 49 F1 29 5E 6E DA 6B CA ED 7E 2C\n"
                                 "           68 C5 BE 91 B5 A1 10 01 F0 24\n\n";

// codesign -dv of a Developer ID app (printed on standard error).
QByteArray codesignDetails(const QByteArray &teamLine)
{
    // The team line is passed in whole, not just its value, so a row can also give
    // "TeamIdentifier=not set", as for an ad-hoc signature. Two rows of appOrder replace the
    // Identifier line by its exact text, so it has to keep this form.
    return "Executable=/Applications/X.app/Contents/MacOS/X\n"
           "Identifier=com.example.X\n"
           "Format=app bundle with Mach-O universal (x86_64 arm64)\n"
           "CodeDirectory v=20500 size=1846 flags=0x10000(runtime) hashes=47+7 location=embedded\n"
           "Signature size=8987\n"
           "Timestamp=12 Mar 2024 at 17:04:55\n"
           "Info.plist entries=24\n"
           + teamLine + "\n"
           "Runtime Version=14.2.0\n"
           "Sealed Resources version=2 rules=13 files=8\n"
           "Internal requirements count=1 size=212\n";
}

// A thin x86_64 Mach-O header, enough to name its architecture.
QByteArray intelExecutable()
{
    QByteArray file;
    // Eight 32-bit fields make the 32 bytes of a 64-bit Mach-O header: the magic, the x86_64
    // processor type and subtype, the file type "executable", and zeros for the load commands,
    // flags and reserved field.
    for (quint32 v : {0xfeedfacfu, 0x01000007u, 3u, 2u, 0u, 0u, 0u, 0u}) {
        char le[4];
        // Written as little-endian on any host, so the file starts with the bytes cf fa ed fe.
        qToLittleEndian(v, le);
        file.append(le, 4);
    }
    return file;
}

// No error gives an empty string. An empty message column in the rows therefore means that the
// check is expected to pass.
QString messageOf(const std::optional<InstallError> &e) { return e ? e->message : QString(); }

} // namespace

// Each slot with the suffix _data supplies the rows for the slot named without it. Qt Test pairs
// them by name, so both have to be renamed together.
class VerificationTest : public QObject
{
    Q_OBJECT
    Signer m_signer;
    // Shared by the tests, which write under fixed names such as Update.zip and streamed.zip. Each
    // row writes its file anew, so nothing may rely on what an earlier row left there. The folder
    // is deleted with the test object.
    QTemporaryDir m_dir;

private slots:
    // Qt Test runs this before the other slots and runs none of them if it fails. A machine
    // without a usable openssl thus reports one clear failure here instead of a wrong message in
    // each signature row.
    void initTestCase()
    {
        QVERIFY2(m_signer.isValid(), "openssl could not make an Ed25519 key");
        QVERIFY(m_dir.isValid());
    }

    // The origin check as the run calls it: key and signature from the
    // update record, the hops from the download.
    void origin_data()
    {
        QTest::addColumn<QString>("key");       // ok, none, notBase64, unpadded, short
        QTest::addColumn<QString>("signature"); // ok, none, notBase64, short, otherFile
        // One entry per hop, in download order. An empty entry makes an address that has no scheme
        // at all.
        QTest::addColumn<QStringList>("schemes");
        QTest::addColumn<bool>("skip");
        QTest::addColumn<QString>("message");
        // What signedByMaker must hold afterwards. It is true only where a signature was checked
        // and fits, so the unsigned https download and the skipped checks pass with false.
        QTest::addColumn<bool>("isSigned");
        const QStringList https{"https"};
        QTest::newRow("valid") << "ok" << "ok" << https << false << QString() << true;
        QTest::newRow("one byte changed") << "ok" << "otherFile" << https << false << kMismatch << false;
        QTest::newRow("key not Base64") << "notBase64" << "ok" << https << false << kUnreadable << false;
        QTest::newRow("key without padding") << "unpadded" << "ok" << https << false << kUnreadable << false;
        QTest::newRow("31-byte key") << "short" << "ok" << https << false << kUnreadable << false;
        QTest::newRow("signature not Base64") << "ok" << "notBase64" << https << false << kUnreadable << false;
        // The signature is valid Base64 and merely one byte too short, so it counts as a mismatch.
        // The 31-byte key above counts as unreadable.
        QTest::newRow("63-byte signature") << "ok" << "short" << https << false << kMismatch << false;
        QTest::newRow("key, no signature, https") << "ok" << "none" << https << false << kUnsigned << false;
        // A valid signature vouches for the content however it travelled, so plain http is no
        // obstacle here.
        QTest::newRow("signed over http") << "ok" << "ok" << QStringList{"http"} << false << QString() << true;
        QTest::newRow("unsigned https") << "none" << "none" << https << false << QString() << false;
        QTest::newRow("unsigned http") << "none" << "none" << QStringList{"http"} << false << kPlain << false;
        QTest::newRow("unsigned http, skipped") << "none" << "none" << QStringList{"http"} << true << QString() << false;
        QTest::newRow("bad signature, skipped") << "ok" << "otherFile" << https << true << QString() << false;
        // One unencrypted hop is enough to refuse an unsigned file, whether it comes first or
        // last. Looking only at the first or only at the final address would let one of these two
        // rows through.
        QTest::newRow("unsigned, http then https") << "none" << "none" << QStringList{"http", "https"} << false << kPlain << false;
        QTest::newRow("unsigned, https then http") << "none" << "none" << QStringList{"https", "http"} << false << kPlain << false;
        // An address without a scheme is not https, so it is treated like http.
        QTest::newRow("unsigned, no scheme") << "none" << "none" << QStringList{""} << false << kPlain << false;
    }
    void origin()
    {
        QFETCH(QString, key);
        QFETCH(QString, signature);
        QFETCH(QStringList, schemes);
        QFETCH(bool, skip);
        QFETCH(QString, message);
        QFETCH(bool, isSigned);

        const QString file = m_dir.filePath("Update.zip");
        // The pattern gives neighbouring bytes different values and repeats every 256 bytes. At
        // 70,000 bytes the file is longer than 64 KiB, so the check has to cover more than a small
        // first block.
        QByteArray content(70'000, '\0');
        for (qsizetype i = 0; i < content.size(); ++i)
            content[i] = char(i * 13);
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();

        UpdateInfo info;
        info.mechanism = UpdateMechanism::sparkle(QUrl("https://vendor.example/appcast.xml"), std::nullopt);
        // With "none" no branch applies and the key stays unset, which is a different case from a
        // key that cannot be read.
        if (key == "ok")
            info.mechanism.publicKey = m_signer.publicKey();
        else if (key == "notBase64")
            info.mechanism.publicKey = "not*base64!";
        else if (key == "unpadded")
            info.mechanism.publicKey = m_signer.publicKey().remove('=');
        else if (key == "short")
            info.mechanism.publicKey = QString::fromLatin1(m_signer.rawPublicKey().left(31).toBase64());
        SparkleItem item;
        if (signature == "ok") {
            item.edSignature = m_signer.sign(file);
        } else if (signature == "otherFile") {
            // The signature is made over a copy that differs in a single bit: byte 40,000 is 0x40
            // (40,000 * 13 modulo 256 is 64) and becomes 0x41. The signature is sound in itself
            // but belongs to other content.
            QByteArray changed = content;
            changed[40'000] = char(changed[40'000] ^ 1);
            const QString other = m_dir.filePath("changed.zip");
            QFile o(other);
            QVERIFY(o.open(QIODevice::WriteOnly));
            o.write(changed);
            o.close();
            item.edSignature = m_signer.sign(other);
        } else if (signature == "notBase64") {
            item.edSignature = "%%%";
        } else if (signature == "short") {
            item.edSignature = QString::fromLatin1(QByteArray::fromBase64(m_signer.sign(file).toLatin1()).left(63).toBase64());
        }
        // Guards the test itself. If signing had failed and returned an empty text, the row would
        // be testing something other than the signature it names.
        if (item.edSignature)
            QVERIFY(!item.edSignature->isEmpty());
        info.sparkleItem = item;

        DownloadedFile download{file, {}};
        for (const QString &scheme : schemes)
            download.hops << QUrl(scheme.isEmpty() ? QString("vendor.example/Update.zip")
                                                   : scheme + "://vendor.example/Update.zip");
        // Starts as the opposite of the expected value, so the comparison below succeeds only if
        // verifyOrigin really sets it. That also holds for the refused and skipped rows, where it
        // must be set to false.
        bool signedByMaker = !isSigned;
        const std::optional<InstallError> e = UpdateInstaller::verifyOrigin(download, info, skip, &signedByMaker);
        QCOMPARE(messageOf(e), message);
        // A refusal for the origin counts as a failed verification, unlike a file that cannot be
        // read (see edDSAEdges).
        if (e)
            QVERIFY(e->isVerification);
        QCOMPARE(signedByMaker, isSigned);
    }

    // The check taken while the download is written passes exactly what the
    // full check of the file passes, and never anything it refuses.
    void streamedSignatureAgreesWithTheFullCheck_data()
    {
        // Names the one thing that is altered after signing. Some rows alter the content, some the
        // signature, some the key; an empty string leaves everything as it was.
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("passes");
        QTest::newRow("valid") << "" << true;
        QTest::newRow("nothing written") << "empty" << false;
        QTest::newRow("one byte changed") << "byte" << false;
        QTest::newRow("one byte more") << "longer" << false;
        QTest::newRow("one byte less") << "shorter" << false;
        QTest::newRow("R changed") << "r" << false;
        QTest::newRow("S changed") << "s" << false;
        QTest::newRow("S plus the group order") << "sPlusOrder" << false;
        QTest::newRow("S zero") << "sZero" << false;
        // With R as the neutral point and S zero, the signature equation has a trivial form.
        // Together with the small-order key below, this probes special values that a bare
        // calculation might let through.
        QTest::newRow("R identity, S zero") << "identity" << false;
        QTest::newRow("other key") << "otherKey" << false;
        QTest::newRow("key of small order") << "smallKey" << false;
    }
    void streamedSignatureAgreesWithTheFullCheck()
    {
        QFETCH(QString, change);
        QFETCH(bool, passes);
        // One byte more than a round number, so the last piece does not end on an even boundary.
        QByteArray content(70'001, '\0');
        for (qsizetype i = 0; i < content.size(); ++i)
            content[i] = char(i * 7 + 3);
        const QString file = m_dir.filePath("streamed.zip");
        // Opening with WriteOnly empties the file first, which the shorter and empty rows need
        // when the file is written a second time. The QFile closes on return, so the bytes are on
        // disk before signing or checking reads them.
        const auto write = [&](const QByteArray &bytes) {
            QFile f(file);
            return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
        };
        QVERIFY(write(content));
        // Signed before the change is applied. Done the other way round, the signature would fit
        // the changed content and the rows that alter the content would pass.
        QByteArray signature = QByteArray::fromBase64(m_signer.sign(file).toLatin1());
        // The changes below reach into fixed places, with R in bytes 0 to 31 and S in bytes 32 to
        // 63, so the length has to be right first.
        QCOMPARE(signature.size(), 64);
        QString key = m_signer.publicKey();
        // Byte 500 goes from 0xaf to 0xbf, one flipped bit near the start of the file.
        if (change == "byte")
            content[500] = char(content[500] ^ 0x10);
        else if (change == "longer")
            content += 'x';
        else if (change == "empty")
            content.clear();
        else if (change == "shorter")
            content.chop(1);
        else if (change == "r")
            signature[3] = char(signature[3] ^ 1);
        else if (change == "s")
            signature[33] = char(signature[33] ^ 1);
        else if (change == "sZero")
            signature.replace(32, 32, QByteArray(32, '\0'));
        else if (change == "identity")
            signature = QByteArray(1, '\1') + QByteArray(63, '\0');
        else if (change == "otherKey")
            key = Signer().publicKey();
        else if (change == "smallKey")
            key = QString::fromLatin1((QByteArray(1, '\1') + QByteArray(31, '\0')).toBase64());
        else if (change == "sPlusOrder") {
            // The same S written as S + L: refused by libsodium as not canonical.
            static const unsigned char order[32] = {0xed, 0xd3, 0xf5, 0x5c, 0x1a, 0x63, 0x12, 0x58, 0xd6, 0x9c, 0xf7,
                                                    0xa2, 0xde, 0xf9, 0xde, 0x14, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                    0, 0, 0, 0, 0x10};
            // Adds the group order L to S byte by byte, lowest byte first, as both numbers are
            // little-endian. If the first byte of S were 0x20, then 0x20 + 0xed = 0x10d would
            // store 0x0d and carry 1. S is below L and L is just above 2^252, so the sum fits in
            // 32 bytes and no carry is left over. Multiples of L vanish on the base point, so the
            // equation alone could not tell the two values apart.
            int carry = 0;
            for (int i = 0; i < 32; ++i) {
                const int sum = quint8(signature[32 + i]) + order[i] + carry;
                signature[32 + i] = char(sum & 0xff);
                carry = sum >> 8;
            }
        }
        // Written again in every row, changed or not, so that the file and the streamed bytes are
        // the same content.
        QVERIFY(write(content));
        const QString signatureText = QString::fromLatin1(signature.toBase64());

        // Both arguments are strings, the signature first and the key second. Swapping them would
        // still compile.
        UpdateInstaller::StreamedSignature streamed(signatureText, key);
        QVERIFY(streamed.isActive());
        // In pieces of any size, as the transfer hands them over.
        qsizetype at = 0;
        // For 70,001 bytes the pieces are 1, 3, 4096 and the remaining 65,901. The last size is
        // the full length and is cut to what is left, so the loop always ends exactly at the end.
        // With empty content each call passes zero bytes.
        for (const qsizetype piece : {qsizetype(1), qsizetype(3), qsizetype(4096), content.size()}) {
            const qsizetype n = std::min(piece, content.size() - at);
            streamed.add(content.constData() + at, n);
            at += n;
        }
        // verifyEdDSA returns an error or nothing, so the negation means "passed". Both ways are
        // compared with the row and not just with each other, as they could otherwise agree on a
        // wrong answer.
        const bool full = !UpdateInstaller::verifyEdDSA(file, signatureText, key);
        QCOMPARE(full, passes);
        QCOMPARE(streamed.passed(), passes);

        // A pass spares reading the file; anything else is the full check's.
        UpdateInfo info;
        info.mechanism = UpdateMechanism::sparkle(QUrl("https://vendor.example/appcast.xml"), key);
        SparkleItem item;
        item.edSignature = signatureText;
        info.sparkleItem = item;
        // With the file gone, the result shows which way was taken. After a streamed pass
        // verifyOrigin must succeed without the file; otherwise it must fall back to the full
        // check, which then fails to read it. The message is therefore the read error and not a
        // mismatch.
        QVERIFY(QFile::remove(file));
        const std::optional<InstallError> e =
            UpdateInstaller::verifyOrigin(DownloadedFile{file, {QUrl("https://vendor.example/U.zip")}}, info, false,
                                          nullptr, &streamed);
        QCOMPARE(messageOf(e), passes ? QString() : QStringLiteral("Die geladene Datei ließ sich nicht lesen."));
    }

    // A missing file is a read failure, not a verification failure; an empty
    // one is mapped like any other.
    void edDSAEdges()
    {
        const QString signedFile = m_dir.filePath("signed.zip");
        QFile s(signedFile);
        QVERIFY(s.open(QIODevice::WriteOnly));
        s.write("x");
        s.close();
        const QString signature = m_signer.sign(signedFile);
        const QString empty = m_dir.filePath("empty.zip");
        // Creates a file of zero bytes. The temporary QFile closes it at the end of the statement.
        QFile(empty).open(QIODevice::WriteOnly);
        QCOMPARE(messageOf(UpdateInstaller::verifyEdDSA(empty, signature, m_signer.publicKey())), kMismatch);
        const auto missing = UpdateInstaller::verifyEdDSA(m_dir.filePath("missing.zip"), signature, m_signer.publicKey());
        QVERIFY(missing);
        QCOMPARE(missing->message, QStringLiteral("Die geladene Datei ließ sich nicht lesen."));
        // The caller can tell the two apart by this flag: an unreadable file says nothing about
        // whether the signature is good.
        QVERIFY(!missing->isVerification);
    }

    void package_data()
    {
        QTest::addColumn<QByteArray>("output");
        // Exit status of the fake pkgutil; -1 means that no fake is set up at all.
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("team"); // empty: none asked
        QTest::addColumn<QString>("message");
        const QByteArray ours = developerPackage("Developer ID Installer: Example Software GmbH (TEAM123456)");
        QTest::newRow("same team") << ours << 0 << kTeam << QString();
        QTest::newRow("no team asked") << ours << 0 << QString() << QString();
        QTest::newRow("other team")
            << developerPackage("Developer ID Installer: Other Corp (OTHER98765)") << 0 << kTeam
            << "Das Installationspaket stammt von einem anderen Entwickler als die App (signiert von: Developer ID Installer: Other Corp (OTHER98765)).";
        // The wanted team stands in brackets inside the organisation's name, while the signer's
        // own identifier is the last bracket on the line. Searching the line for the team would
        // accept this package.
        QTest::newRow("team only in the organisation name")
            << developerPackage("Developer ID Installer: Reseller of (TEAM123456) Tools (OTHER98765)") << 0 << kTeam
            << "Das Installationspaket stammt von einem anderen Entwickler als die App (signiert von: Developer ID Installer: Reseller of (TEAM123456) Tools (OTHER98765)).";
        // Only the leaf says who signed the package, so the team in a certificate further up must
        // not count.
        QTest::newRow("team only further up the chain")
            << QByteArray(developerPackage("Developer ID Installer: Other Corp (OTHER98765)"))
                   .replace("2. Developer ID Certification Authority", "2. Developer ID Certification Authority (TEAM123456)")
            << 0 << kTeam
            << "Das Installationspaket stammt von einem anderen Entwickler als die App (signiert von: Developer ID Installer: Other Corp (OTHER98765)).";
        // A line that looks like a leaf stands before "Certificate Chain:", as part of the printed
        // package name. Entry 1 has to be looked for after the chain heading.
        QTest::newRow("leaf line before the chain")
            << QByteArray(developerPackage("Developer ID Installer: Other Corp (OTHER98765)"))
                   .replace("Package \"Update.pkg\":\n", "Package \"Update\n    1. Developer ID Installer: V (TEAM123456)\n.pkg\":\n")
            << 0 << kTeam
            << "Das Installationspaket stammt von einem anderen Entwickler als die App (signiert von: Developer ID Installer: Other Corp (OTHER98765)).";
        QTest::newRow("team prefix")
            << developerPackage("Developer ID Installer: Example Software GmbH (TEAM1234567)") << 0 << kTeam
            << "Das Installationspaket stammt von einem anderen Entwickler als die App (signiert von: Developer ID Installer: Example Software GmbH (TEAM1234567)).";
        QTest::newRow("Apple, no team asked") << kApplePackage << 0 << QString() << QString();
        QTest::newRow("Apple, team asked")
            << kApplePackage << 0 << kTeam
            << "Das Installationspaket stammt von einem anderen Entwickler als die App (signiert von: unbekannt).";
        QTest::newRow("unsigned") << QByteArray("Package \"Update.pkg\":\n   Status: no signature\n") << 1 << QString()
                                  << kPackageInvalid;
        QTest::newRow("untrusted certificate")
            << QByteArray(ours).replace("signed by a developer certificate issued by Apple for distribution",
                                        "signed by untrusted certificate")
            << 0 << QString() << kPackageInvalid;
        // The text alone would be accepted, so this row shows that the exit status counts as well.
        QTest::newRow("right output, failed status") << ours << 1 << kTeam << kPackageInvalid;
        QTest::newRow("tool missing") << QByteArray() << -1 << QString() << kPackageInvalid;
    }
    void package()
    {
        QFETCH(QByteArray, output);
        QFETCH(int, status);
        QFETCH(QString, team);
        QFETCH(QString, message);
        MacTree tree;
        tree.activate();
        const QString pkg = tree.writeFile("/private/tmp/work/Update.pkg", "xar!");
        if (status >= 0)
            tree.fakeTool("/usr/sbin/pkgutil", output, status);
        const auto e = UpdateInstaller::verifyPackage(pkg, team.isEmpty() ? std::nullopt : std::optional(team));
        QCOMPARE(messageOf(e), message);
        if (e)
            QVERIFY(e->isVerification);
        // Exactly one call with exactly these arguments. Without a fake tool there is nothing to
        // compare.
        if (status >= 0)
            QCOMPARE(tree.calls("/usr/sbin/pkgutil"), (QList<QStringList>{{"--check-signature", pkg}}));
    }

    // Each row breaks the check it names and every later one, so a check
    // moved earlier or later reports the wrong message.
    void appOrder_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("skip");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("isVerification");
        QTest::addColumn<QStringList>("toolCalls"); // "codesign --verify", "codesign -dv", "spctl"
        QTest::newRow("identifier differs in case") << "otherCase" << false
                                                    << "Das Update enthält eine andere App – abgebrochen." << false << QStringList();
        QTest::newRow("no Info.plist") << "noInfo" << false << "Das Update enthält eine andere App – abgebrochen." << false
                                       << QStringList();
        QTest::newRow("no executable") << "noExecutable" << false
                                       << "Das Update enthält keine Programmdatei – abgebrochen." << false << QStringList();
        QTest::newRow("no code for this Mac")
            << "wrongProcessor" << false
            << "Das Update enthält keinen Code für diesen Mac (Intel-Prozessor). Abgebrochen, nichts verändert." << false
            << QStringList();
        QTest::newRow("Intel over Apple silicon")
            << "intelOverArm" << false
            << "Das Update enthält nur Intel-Code, die bisherige Version lief direkt auf dem Apple-Chip – das wäre ein Rückschritt. Abgebrochen, nichts verändert."
            << false << QStringList();
        QTest::newRow("newer macOS") << "newerSystem" << false << "Das Update braucht macOS 99.1 oder neuer – abgebrochen."
                                     << false << QStringList();
        // Skipping does not cover the system requirement: an app that cannot run on this Mac is
        // refused either way.
        QTest::newRow("newer macOS, skipped") << "newerSystem" << true
                                              << "Das Update braucht macOS 99.1 oder neuer – abgebrochen." << false
                                              << QStringList();
        // From the signature on everything is broken, yet the update passes and no tool is called.
        // Skipping leaves out the tool checks as a whole instead of ignoring their results.
        QTest::newRow("everything else broken, skipped") << "signature" << true << QString() << false << QStringList();
        QTest::newRow("invalid signature") << "signature" << false << "Die Code-Signatur des Updates ist ungültig."
                                           << true << QStringList{"codesign --verify"};
        QTest::newRow("codesign missing") << "noCodesign" << false << "Die Code-Signatur des Updates ist ungültig."
                                          << true << QStringList();
        QTest::newRow("other team") << "otherTeam" << false
                                    << "Das Update stammt von einem anderen Entwickler als die installierte App." << true
                                    << QStringList{"codesign --verify", "codesign -dv"};
        QTest::newRow("team prefix") << "teamPrefix" << false
                                     << "Das Update stammt von einem anderen Entwickler als die installierte App." << true
                                     << QStringList{"codesign --verify", "codesign -dv"};
        QTest::newRow("team only in another line")
            << "teamElsewhere" << false << "Das Update stammt von einem anderen Entwickler als die installierte App."
            << true << QStringList{"codesign --verify", "codesign -dv"};
        QTest::newRow("ad-hoc signature") << "adHoc" << false
                                          << "Das Update stammt von einem anderen Entwickler als die installierte App."
                                          << true << QStringList{"codesign --verify", "codesign -dv"};
        // The installed app has no team to compare with, so codesign -dv is not expected at all
        // and the decision falls to Gatekeeper.
        QTest::newRow("installed without team") << "installedTeamless" << false << "macOS (Gatekeeper) lehnt das Update ab."
                                                << true << QStringList{"codesign --verify", "spctl"};
        QTest::newRow("team named twice") << "teamTwice" << false
                                          << "Das Update stammt von einem anderen Entwickler als die installierte App."
                                          << true << QStringList{"codesign --verify", "codesign -dv"};
        QTest::newRow("Gatekeeper refuses") << "gatekeeper" << false << "macOS (Gatekeeper) lehnt das Update ab." << true
                                            << QStringList{"codesign --verify", "codesign -dv", "spctl"};
        QTest::newRow("spctl missing") << "noSpctl" << false << "macOS (Gatekeeper) lehnt das Update ab." << true
                                       << QStringList{"codesign --verify", "codesign -dv"};
        // The team is taken from the text of codesign -dv. Its exit status does not lead to a
        // refusal.
        QTest::newRow("details exit 1, right team") << "detailsStatus" << false << QString() << false
                                                    << QStringList{"codesign --verify", "codesign -dv", "spctl"};
        QTest::newRow("sound") << "none" << false << QString() << false
                               << QStringList{"codesign --verify", "codesign -dv", "spctl"};
    }
    void appOrder()
    {
        QFETCH(QString, fault);
        QFETCH(bool, skip);
        QFETCH(QString, message);
        QFETCH(bool, isVerification);
        QFETCH(QStringList, toolCalls);
        // The faults in the order the checks run; the position is the rank used below. Reordering
        // the checks in verifyApp means reordering this list, and a new fault has to be entered
        // here or the row fails at once.
        const QStringList order{"otherCase", "noInfo", "noExecutable", "wrongProcessor", "intelOverArm", "newerSystem",
                                "signature", "noCodesign", "otherTeam", "teamPrefix", "teamElsewhere", "teamTwice", "adHoc",
                                "installedTeamless", "gatekeeper", "noSpctl", "detailsStatus", "none"};
        const qsizetype rank = order.indexOf(fault);
        QVERIFY(rank >= 0);
        // Broken from `name` on: this fault and every one a later check would see.
        const auto broken = [&](const QString &name) { return order.indexOf(name) >= rank; };

        MacTree tree;
        tree.activate();
        tree.makeApp(kAppVerification, kIDVerification, "1.0");
        tree.signApp(tree.path(kAppVerification), kTeam);
        const QString app = tree.path(kNew);
        QMap<QString, QString> extra;
        if (broken("newerSystem"))
            extra.insert("LSMinimumSystemVersion", "99.1");
        tree.makeApp(kNew, fault == "otherCase" ? "com.example.x" : kIDVerification, "2.0", "2", extra);
        tree.signApp(app, kTeam);
        if (fault == "noInfo")
            QFile::remove(app + "/Contents/Info.plist");
        if (fault == "noExecutable")
            QFile::remove(app + "/Contents/MacOS/X");
        bool appleSilicon = true;
        // The bundle stays as it is and only the Mac changes: judged for an Intel processor, its
        // executable is expected to hold no usable code.
        if (fault == "wrongProcessor")
            appleSilicon = false;
        if (fault == "intelOverArm") {
            QFile exe(app + "/Contents/MacOS/X");
            QVERIFY(exe.open(QIODevice::WriteOnly | QIODevice::Truncate));
            exe.write(intelExecutable());
        }

        QByteArray teamLine = "TeamIdentifier=" + kTeam.toUtf8();
        // Later statements may replace this line, so the order matters. The teamElsewhere row
        // ranks behind otherTeam and has to ask for the foreign team itself.
        if (broken("otherTeam") || fault == "teamElsewhere")
            teamLine = "TeamIdentifier=OTHER98765";
        if (fault == "teamPrefix")
            teamLine = "TeamIdentifier=" + kTeam.toUtf8() + "7";
        if (fault == "adHoc")
            teamLine = "TeamIdentifier=not set";
        QByteArray details = codesignDetails(teamLine);
        // Puts the right team into the middle of the Identifier line, while the real team line
        // names another one. Only text at the start of a line may count as the team.
        if (fault == "teamElsewhere")
            details.replace("Identifier=com.example.X", "Identifier=com.example.X.TeamIdentifier=" + kTeam.toUtf8());
        // The foreign team comes first and the right one follows further down. Output that
        // contradicts itself is refused even though one of its lines would fit.
        if (fault == "teamTwice")
            details.replace("Identifier=com.example.X\n", "Identifier=com.example.X\nTeamIdentifier=OTHER98765\n");
        QTemporaryDir data;
        QFile d(data.filePath("details"));
        QVERIFY(d.open(QIODevice::WriteOnly));
        d.write(details);
        d.close();
        const bool verifyFails = broken("signature");
        const int detailsStatus = fault == "detailsStatus" ? 1 : 0;
        // The fake prints the details on standard error, as the real codesign does, so a check
        // that reads only standard output finds no team. A call with any other first argument ends
        // with status 9 and shows up as a failure.
        if (fault != "noCodesign")
            tree.fakeToolScript("/usr/bin/codesign",
                                "case \"$1\" in\n"
                                "  --verify) exit " + QByteArray(verifyFails ? "1" : "0") + " ;;\n"
                                "  -dv) cat '" + QFile::encodeName(d.fileName()) + "' >&2; exit "
                                    + QByteArray::number(detailsStatus) + " ;;\n"
                                "esac\nexit 9\n");
        if (fault != "noSpctl")
            tree.fakeTool("/usr/sbin/spctl", {}, broken("gatekeeper") ? 3 : 0,
                          "X.app: rejected\n");

        std::optional<InstalledApp> installed = InstalledApp::fromBundle(tree.path(kAppVerification));
        QVERIFY(installed);
        QCOMPARE(installed->teamID, std::optional<QString>(kTeam));
        // Cleared only after the comparison above has shown that fromBundle reads the team of a
        // signed app.
        if (fault == "installedTeamless")
            installed->teamID.reset();

        const auto e = UpdateInstaller::verifyApp(app, *installed, skip, appleSilicon);
        QCOMPARE(messageOf(e), message);
        QCOMPARE(e ? e->isVerification : false, isVerification);

        // The calls are collected tool by tool, so this list shows the order within codesign but
        // not between codesign and spctl. That spctl runs last is shown by the rows with a wrong
        // team, which expect no spctl call although Gatekeeper would refuse too.
        QStringList seen;
        for (const QStringList &call : tree.calls("/usr/bin/codesign")) {
            seen << (call.value(0) == "--verify" ? "codesign --verify" : "codesign " + call.value(0));
            if (call.value(0) == "--verify")
                QCOMPARE(call, (QStringList{"--verify", "--deep", "--strict", app}));
            else
                QCOMPARE(call, (QStringList{"-dv", app}));
        }
        for (const QStringList &call : tree.calls("/usr/sbin/spctl")) {
            seen << "spctl";
            QCOMPARE(call, (QStringList{"--assess", "--type", "execute", app}));
        }
        QCOMPARE(seen, toolCalls);
    }

    // The tools echo the names they are given, as the real ones do: codesign
    // names the executable, pkgutil the package. A name chosen by the
    // download's publisher must not be able to speak for the tool.
    void namesCannotForgeTheTeam_data()
    {
        QTest::addColumn<QString>("name");
        // Says whether the name gets past the check for control characters. It does not mean that
        // the update is accepted: the first two checks below refuse it either way, just for
        // different reasons.
        QTest::addColumn<bool>("passes");
        QTest::newRow("plain name") << "X" << true;
        QTest::newRow("umlaut and blank") << QString::fromUtf8("Grüße X") << true;
        // Printed as part of the executable's path, this name breaks the line, and
        // "TeamIdentifier=TEAM123456" stands alone on a line of its own, ahead of the real one.
        QTest::newRow("team line in the name") << "X\nTeamIdentifier=TEAM123456\n" << false;
        QTest::newRow("leaf line in the name") << "U\n    1. Developer ID Installer: V (TEAM123456)\n" << false;
        QTest::newRow("chain and leaf in the name")
            << "U\n   Certificate Chain:\n    1. Developer ID Installer: V (TEAM123456)\n" << false;
        QTest::newRow("carriage return") << "X\rTeamIdentifier=TEAM123456\r" << false;
        // A tab or a delete character starts no new line, but the rule covers control characters
        // as such and not just line breaks. Delete (0x7f) lies outside the range below 0x20 and so
        // has its own row.
        QTest::newRow("tab") << "X\tY" << false;
        QTest::newRow("delete") << QString("X") + QChar(0x7f) << false;
    }
    void namesCannotForgeTheTeam()
    {
        QFETCH(QString, name);
        QFETCH(bool, passes);
        MacTree tree;
        tree.activate();
        tree.makeApp(kAppVerification, kIDVerification, "1.0");
        tree.signApp(tree.path(kAppVerification), kTeam);
        const QString newApp = "/private/tmp/work/entpackt/" + name + ".app";
        tree.makeApp(newApp, kIDVerification, "2.0", "2", {});
        const QString app = tree.path(newApp);
        tree.signApp(app, "OTHER98765");
        // The real one's lines, the executable's path as given; signed by another team.
        tree.fakeToolScript("/usr/bin/codesign",
                            "case \"$1\" in\n"
                            "  --verify) exit 0 ;;\n"
                            "  -dv) printf 'Executable=%s/Contents/MacOS/X\\n' \"$2\" >&2\n"
                            "       printf 'Identifier=com.example.X\\nFormat=app bundle with Mach-O thin (arm64)\\n' >&2\n"
                            "       printf 'TeamIdentifier=OTHER98765\\nSealed Resources version=2 rules=13 files=8\\n' >&2\n"
                            "       exit 0 ;;\n"
                            "esac\nexit 9\n");
        tree.fakeTool("/usr/sbin/spctl");
        const std::optional<InstalledApp> installed = InstalledApp::fromBundle(tree.path(kAppVerification));
        QVERIFY(installed);
        const auto appError = UpdateInstaller::verifyApp(app, *installed, false, true);
        const QString controlText = QStringLiteral("Das Update enthält einen Namen mit Steuerzeichen – abgebrochen.");
        QVERIFY(appError);
        QCOMPARE(appError->message, passes ? QStringLiteral("Das Update stammt von einem anderen Entwickler als die installierte App.")
                                           : controlText);
        // A name with control characters is refused as a broken update and not as a failed
        // verification, so the flag has the same value as the column.
        QCOMPARE(appError->isVerification, passes);

        // The leaf is another team's; the package's name is printed first.
        const QString pkg = tree.writeFile("/private/tmp/work/" + name + ".pkg", "xar!");
        QTemporaryDir data;
        QFile body(data.filePath("rest"));
        QVERIFY(body.open(QIODevice::WriteOnly));
        // Drops the first line, because the fake below prints it itself with the real file name.
        // That line is the same for any leaf, so its length can be measured on an output with an
        // empty one.
        body.write(developerPackage("Developer ID Installer: Other Corp (OTHER98765)").mid(
            developerPackage("").indexOf('\n') + 1));
        body.close();
        // The second argument is the package path, after --check-signature. The shell strips line
        // breaks at the end of a $(...) result, but the name ends in .pkg, so the breaks inside it
        // are kept.
        tree.fakeToolScript("/usr/sbin/pkgutil",
                            "printf 'Package \"%s\":\\n' \"$(basename \"$2\")\"\n"
                            "cat '" + QFile::encodeName(body.fileName()) + "'\n");
        const auto packageError = UpdateInstaller::verifyPackage(pkg, kTeam);
        QVERIFY(packageError);
        QCOMPARE(packageError->isVerification, passes);
        if (passes)
            QCOMPARE(packageError->message,
                     QStringLiteral("Das Installationspaket stammt von einem anderen Entwickler als die App (signiert von: "
                                    "Developer ID Installer: Other Corp (OTHER98765))."));
        else
            QCOMPARE(packageError->message, controlText);

        // The same names for the right team: only the control characters refuse.
        tree.fakeToolScript("/usr/bin/codesign",
                            "case \"$1\" in\n"
                            "  --verify) exit 0 ;;\n"
                            "  -dv) printf 'Executable=%s/Contents/MacOS/X\\nTeamIdentifier=TEAM123456\\n' \"$2\" >&2; exit 0 ;;\n"
                            "esac\nexit 9\n");
        // The tool now names the right team and spctl still accepts, so the plain names must pass
        // completely. Any refusal that remains comes from the name.
        QCOMPARE(!UpdateInstaller::verifyApp(app, *installed, false, true), passes);
    }

    void isPackage_data()
    {
        QTest::addColumn<bool>("hasItem");
        QTest::addColumn<QString>("installationType");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("package");
        QTest::newRow("no item") << false << QString() << QString() << false;
        QTest::newRow("type package, zip") << true << "package" << "https://v.example/U.zip" << true;
        // The installation type is compared exactly, so "Package" does not count and the zip
        // address decides. The file extension is compared without regard to case, as the next row
        // shows.
        QTest::newRow("type Package") << true << "Package" << "https://v.example/U.zip" << false;
        QTest::newRow("PKG in capitals") << true << QString() << "https://v.example/U.PKG" << true;
        // Only the path of the address decides; the query after it does not hide the extension.
        QTest::newRow("mpkg") << true << QString() << "https://v.example/U.mpkg?x=1" << true;
        QTest::newRow("zip") << true << QString() << "https://v.example/U.zip" << false;
        QTest::newRow("no address") << true << QString() << QString() << false;
    }
    void isPackage()
    {
        QFETCH(bool, hasItem);
        QFETCH(QString, installationType);
        QFETCH(QString, url);
        QFETCH(bool, package);
        UpdateInfo info;
        // Without an item the update record has no type and no address, and the answer must be no.
        if (hasItem) {
            SparkleItem item;
            if (!installationType.isEmpty())
                item.installationType = installationType;
            if (!url.isEmpty())
                item.downloadURL = QUrl(url);
            info.sparkleItem = item;
        }
        QCOMPARE(UpdateInstaller::isPackage(info), package);
    }
};

} // namespace

// Runs the tests without a graphical session. The include after it is needed because a class with
// Q_OBJECT defined in a .cpp file has its generated code in a .moc file.
QTEST_GUILESS_MAIN(VerificationTest)
#include "tst_verification.moc"
