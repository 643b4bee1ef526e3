/*
 * Checks the settings behind the developer tools: stored profiles, the tiles that start a profile
 * or a tool, the catalogue of cache targets and the rules for folders added by the user. Values go
 * into the shared defaults in whatever shape a row gives, are read back through DevProfiles or
 * DevTile, and must turn into usable entries or the built-in ones. Around such reads the bytes of
 * the defaults file are compared, since a fallback must not be written back. Tiles depend on
 * profiles, as a profile tile is resolved by its id in the current list.
 */
#include "Defaults.h"
#include "DevProfiles.h"
#include "DevTargets.h"
#include "DeveloperActions.h"

#include "fixtures/MacTree.h"

#include <QtTest>

namespace {

// Stored profiles and tiles read as the defaults when they are missing or of
// another kind, and reading never writes; the cache target catalogue.
class TestDevProfiles : public QObject
{
    Q_OBJECT

    std::unique_ptr<MacTree> tree;

    // Keeps order and repeats, both of which matter in chosen().
    static QStringList ids(const QList<DevTile> &tiles)
    {
        QStringList out;
        for (const DevTile &t : tiles)
            out << t.id();
        return out;
    }
    // A file that cannot be opened reads as empty, so a missing file that stays missing compares
    // equal, while one created by a mere read shows up as soon as it has content.
    static QByteArray fileBytes()
    {
        QFile f(Defaults::shared().file());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void init()
    {
        tree = std::make_unique<MacTree>();
        tree->activate();
        Defaults::resetShared();
    }
    // The defaults are reset once more after the tree is gone, so that a shared object set up for
    // this tree does not live on into the next test.
    void cleanup()
    {
        tree.reset();
        Defaults::resetShared();
    }

    void profiles_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QStringList>("names");
        const QStringList standard{"Frisch starten"};
        QTest::newRow("missing") << QVariant() << standard;
        QTest::newRow("not JSON") << QVariant(QByteArray("{kaputt")) << standard;
        QTest::newRow("empty array") << QVariant(QByteArray("[]")) << standard;
        // One unknown action is enough to discard the stored list as a whole; the profile is not
        // kept with just its valid "dns".
        QTest::newRow("unknown action")
            << QVariant(QByteArray(R"([{"id":"a","name":"A","actions":["dns","purge"],"closesBrowsers":false}])"))
            << standard;
        // closesBrowsers is missing here and a text in the next row; either makes the list fall
        // back to the standard profile.
        QTest::newRow("missing key") << QVariant(QByteArray(R"([{"id":"a","name":"A","actions":[]}])")) << standard;
        QTest::newRow("wrong field type")
            << QVariant(QByteArray(R"([{"id":"a","name":"A","actions":[],"closesBrowsers":"ja"}])")) << standard;
        // The same characters as in the "empty array" row, but stored as a text. Profiles are
        // expected as bytes, so the type alone rules this out.
        QTest::newRow("a text instead of data") << QVariant(QStringLiteral("[]")) << standard;
        QTest::newRow("a number") << QVariant(qint64(3)) << standard;
        // The two raw strings are joined by the compiler into one JSON array; the comma at the end
        // of the first separates the profiles.
        QTest::newRow("two profiles")
            << QVariant(QByteArray(R"([{"id":"a","name":"Web","actions":["browserCaches"],"closesBrowsers":true},)"
                                   R"({"id":"b","name":"KI","actions":["aiTools","dns"],"closesBrowsers":false}])"))
            << QStringList{"Web", "KI"};
    }
    void profiles()
    {
        QFETCH(QVariant, stored);
        QFETCH(QStringList, names);
        // An invalid value means that the key is not set at all, which is the "missing" case.
        if (stored.isValid())
            Defaults::shared().setValue(QStringLiteral("devProfiles"), stored);
        // Taken after the value is stored, so that the comparison at the end covers the reads
        // alone.
        const QByteArray before = fileBytes();
        QStringList read;
        for (const DevProfile &p : DevProfiles::all())
            read << p.name;
        QCOMPARE(read, names);
        // One tile for each profile plus six that do not depend on the profiles: 1 + 6 = 7 with
        // the standard profile, 2 + 6 = 8 with Web and KI.
        QCOMPARE(DevTile::available().size(), names.size() + 6);
        QCOMPARE(fileBytes(), before);
    }

    void profileRoundTrip()
    {
        const DevProfile web = DevProfile::make(QStringLiteral("Web"), {DevAction::browserCaches, DevAction::dns}, true);
        // make() supplies the id itself; profile tiles and lookups rely on its not being empty.
        QVERIFY(!web.id.isEmpty());
        DevProfiles::setAll({web});
        QCOMPARE(DevProfiles::all(), QList<DevProfile>{web});
        QCOMPARE(DevProfiles::profile(web.id), std::optional<DevProfile>(web));
        // The standard profile is a fallback and not an extra entry: once a list is stored without
        // it, its id finds nothing.
        QVERIFY(!DevProfiles::profile(QStringLiteral("standard")));
        // Storing an empty list brings the standard profile back, so there is no state without a
        // profile.
        DevProfiles::setAll({});
        QCOMPARE(DevProfiles::all(), QList<DevProfile>{DevProfiles::standard()});
        // The order of the actions is part of the comparison.
        QCOMPARE(DevProfiles::standard().actions,
                 (QList<DevAction>{DevAction::browserCaches, DevAction::aiTools, DevAction::dns}));
    }

    void tiles_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("parses");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("ports") << "tool:ports" << true << "Ports" << "powerplug";
        QTest::newRow("project") << "tool:project" << true << "Projekt" << "shippingbox.and.arrow.backward";
        // Tool names are case-sensitive, so "Ports" is not the tool "ports". The id still parses
        // and shows its own text as the title with a neutral symbol.
        QTest::newRow("unknown tool") << "tool:Ports" << true << "Ports" << "square";
        QTest::newRow("standard profile") << "profile:standard" << true << "Frisch starten" << "sparkles";
        // Parsing does not ask whether the profile exists; a missing one gets the general title
        // "Profil". Dropping such tiles is left to chosen().
        QTest::newRow("missing profile") << "profile:weg" << true << "Profil" << "sparkles";
        QTest::newRow("empty profile id") << "profile:" << true << "Profil" << "sparkles";
        // Without "tool:" or "profile:" the id is rejected, so the empty title and symbol of this
        // row are not compared.
        QTest::newRow("no prefix") << "ports" << false << "" << "";
    }
    void tiles()
    {
        QFETCH(QString, id);
        QFETCH(bool, parses);
        QFETCH(QString, title);
        QFETCH(QString, symbol);
        const std::optional<DevTile> tile = DevTile::fromId(id);
        QCOMPARE(bool(tile), parses);
        if (tile) {
            // The id survives the round trip unchanged, even for unknown tools and an empty
            // profile id.
            QCOMPARE(tile->id(), id);
            QCOMPARE(tile->title(), title);
            QCOMPARE(tile->symbol(), symbol);
        }
    }

    void chosen_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QStringList>("expected");
        // The fallback is compared in this exact order.
        const QStringList defaults{"profile:standard", "tool:project", "tool:aiTools",
                                   "tool:browser",     "tool:ports",   "tool:helpers"};
        QTest::newRow("missing") << QVariant() << defaults;
        // "ports" has no prefix and "profile:weg" names no existing profile, so both go; the
        // repeated tile stays twice.
        QTest::newRow("repeats kept, unknown dropped")
            << QVariant(QVariantList{"tool:ports", "tool:ports", "ports", "profile:weg"})
            << QStringList{"tool:ports", "tool:ports"};
        // Once the unknown ids are dropped nothing is left, and that counts like an empty list.
        QTest::newRow("only unknown") << QVariant(QVariantList{"x", "profile:weg"}) << defaults;
        QTest::newRow("empty list") << QVariant(QVariantList{}) << defaults;
        QTest::newRow("a text") << QVariant(QStringLiteral("tool:ports")) << defaults;
        // An element of another type spoils the whole list, unlike an unknown text, which costs
        // just its own entry.
        QTest::newRow("a number among the texts") << QVariant(QVariantList{"tool:ports", qint64(3)}) << defaults;
    }
    void chosen()
    {
        QFETCH(QVariant, stored);
        QFETCH(QStringList, expected);
        if (stored.isValid())
            Defaults::shared().setValue(QStringLiteral("devTiles"), stored);
        const QByteArray before = fileBytes();
        QCOMPARE(ids(DevTile::chosen()), expected);
        QCOMPARE(fileBytes(), before);
    }

    void targets()
    {
        // The two groups account for the whole catalogue: 6 + 7 = 13. A new target has to be
        // counted here and in its group.
        QCOMPARE(DevTargets::all().size(), 13);
        const QList<DevTargets::Target> ai = DevTargets::targets(DevTargets::Group::aiTools);
        const QList<DevTargets::Target> browsers = DevTargets::targets(DevTargets::Group::browsers);
        QCOMPARE(ai.size(), 6);
        // First and last ids pin the order of the group, so a target added at either end needs a
        // change here.
        QCOMPARE(ai.first().id, QStringLiteral("ai.claude-code"));
        QCOMPARE(ai.last().id, QStringLiteral("ai.zed"));
        QCOMPARE(browsers.size(), 7);
        QCOMPARE(browsers.first().id, QStringLiteral("browser.safari"));
        // The catalogue holds the path as a pattern: the home and the profile folder are still
        // placeholders and not real folders.
        QCOMPARE(browsers.last().paths, QStringList{"~/Library/Caches/Firefox/Profiles/<Profil>/cache2"});
        QCOMPARE(DevTargets::title(DevTargets::Group::browsers), QStringLiteral("Browser"));
    }

    void extraFolder_data()
    {
        QTest::addColumn<QString>("folder"); // "~/…" below the home
        QTest::addColumn<QString>("reason");
        // Nothing is left after the "~/", so the path is the home folder itself. An empty reason
        // in the rows below means that the folder is accepted.
        QTest::newRow("home") << "~/" << "Der Benutzerordner selbst kommt nicht in Frage.";
        QTest::newRow("tmp") << "/tmp/cache" << "Nur Ordner in deinem Benutzerordner – alles andere rührt Quorvel nicht an.";
        // Standard folders are recognised by their German as well as their English names, and the
        // reason quotes the name as given.
        QTest::newRow("Schreibtisch") << "~/Schreibtisch"
                                      << "„Schreibtisch“ ist einer deiner Standardordner – der kommt nicht in Frage.";
        QTest::newRow("Public") << "~/Public" << "„Public“ ist einer deiner Standardordner – der kommt nicht in Frage.";
        QTest::newRow("credentials") << "~/.ssh"
                                     << "Dieser Ordner ist geschützt – dort könnten Zugangsdaten oder Einstellungen liegen.";
        // Lying in a cache folder does not help: a name that may hold credentials is refused there
        // too.
        QTest::newRow("credentials in a cache folder") << "~/Library/Caches/werkzeug/.netrc"
                                     << "Dieser Ordner ist geschützt – dort könnten Zugangsdaten oder Einstellungen liegen.";
        QTest::newRow("a project's cache") << "~/Projekte/web/cache" << "";
        // A folder below Documents is accepted.
        QTest::newRow("inside Documents") << "~/Documents/tool-cache" << "";
        // Neither the word cache in the folder's own name nor a name without line breaks is
        // required.
        QTest::newRow("not named like a cache") << "~/.cache/werkzeug/Einstellungen\nalt" << "";
        // Protection works in both directions: a folder is refused when it holds protected ones,
        // and the next row is refused because it lies inside one.
        QTest::newRow("holds protected folders") << "~/.config"
                                                 << "Dieser Ordner ist geschützt – dort könnten Zugangsdaten oder Einstellungen liegen.";
        QTest::newRow("in a protected folder") << "~/Library/Keychains/x"
                                               << "Dieser Ordner ist geschützt – dort könnten Zugangsdaten oder Einstellungen liegen.";
        // Application Support is not closed as a whole; a tool's cache below it is accepted,
        // blanks and umlaut included.
        QTest::newRow("a tool's cache") << "~/Library/Application Support/Über Werkzeug/Code Cache" << "";
    }
    void extraFolder()
    {
        QFETCH(QString, folder);
        QFETCH(QString, reason);
        // Paths with "~/" are moved into the test's own home; others, such as the one in /tmp, are
        // passed on as they are to test the rule for places outside it.
        const QString path = folder.startsWith(QLatin1String("~/")) ? tree->userPath(folder.mid(2)) : folder;
        // No objection comes back as an empty optional, which is turned into an empty text to
        // match the rows.
        QCOMPARE(DevTargets::reasonAgainst(path).value_or(QString()), reason);
    }

    // Joins names as German prose does: commas between the earlier names and "und" before the
    // last, without a comma in front of it. None gives an empty text and one stands alone.
    void liste()
    {
        QCOMPARE(BrowserControl::liste({}), QString());
        QCOMPARE(BrowserControl::liste({"Safari"}), QStringLiteral("Safari"));
        QCOMPARE(BrowserControl::liste({"Safari", "Arc"}), QStringLiteral("Safari und Arc"));
        QCOMPARE(BrowserControl::liste({"Safari", "Arc", "Firefox"}), QStringLiteral("Safari, Arc und Firefox"));
    }
};

} // namespace

// A core application is enough, since titles and symbols are compared as plain texts and nothing
// is drawn.
QTEST_GUILESS_MAIN(TestDevProfiles)
#include "tst_devprofiles.moc"
