// Application icons, rows and list columns of the shared screen pieces: a
// bundle's own .icns (written by Qt's plugin) is shown; whatever cannot be
// read safely (FIFO, device, link, oversized or broken plist, missing icon)
// gives the generic icon without hanging; each icon file is decoded once;
// the row's finished texts; the column widths from the shipped typeface.
#include "AppIconCache.h"
#include "AppIconProvider.h"
#include "AppListColumns.h"
#include "AppRowData.h"
#include "DisplayText.h"
#include "Format.h"
#include "Kit.h"
#include "ui-kit/KitTestSupport.h"
#include "MacTree.h"
#include "RemovalReport.h"
#include "Symbols.h"
#include "Typography.h"

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QImageWriter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickImageProvider>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtConcurrent>
#include <QThread>

#include <atomic>
#include <memory>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace tst_commonicons {

// A square of one colour as an .icns file, written by Qt's own plugin.
QByteArray icnsOf(QColor colour, int side = 128)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    // The buffer writes straight into bytes, so the finished file is there as soon as write()
    // returns.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "icns");
    // A failed write gives an empty array. Callers check for it directly or through the number of
    // bytes they store, so a missing encoder does not pass as an icon.
    return writer.write(image) ? bytes : QByteArray();
}

bool sameImage(const QImage &a, const QImage &b)
{
    // QImage's comparison also looks at the pixel format, so both sides are brought to the same
    // one first. Premultiplying makes fully transparent pixels equal whatever colour they carried.
    // Images of different size are never the same.
    return a.convertToFormat(QImage::Format_ARGB32_Premultiplied) == b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The first item named `name` below `item` in the visual tree (delegates
// have no object parent).
QQuickItem *findItem(QQuickItem *item, const QString &name)
{
    // The item itself is tested before its children, so the outermost match in document order is
    // returned.
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = findItem(child, name))
            return found;
    return nullptr;
}

// A list model as the uninstall list hands its rows out: one role "app".
class RowModel : public QAbstractListModel
{
public:
    // Fill this before the view gets the model: no insert or change signals are sent, so a view
    // would not notice later additions.
    QList<AppRowData> rows;
    int rowCount(const QModelIndex & = {}) const override { return int(rows.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // An index without a row yields a default-constructed AppRowData, and a role other than
        // "app" an empty variant.
        return role == Qt::UserRole ? QVariant::fromValue(rows.value(index.row())) : QVariant();
    }
    // This name is what lets the delegate write model.app.
    QHash<int, QByteArray> roleNames() const override { return {{Qt::UserRole, "app"}}; }
};

} // namespace tst_commonicons

using namespace tst_commonicons;

// The tests share one file tree and leave their bundles in it, so each uses app names of its own.
// The icon cache is shared by the whole process and is emptied between tests in init().
class TestCommonIcons : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The fixtures need the icns plugin. A failure here stops the whole run, which is clearer
        // than a row of icon tests failing one by one.
        QVERIFY(QImageWriter::supportedImageFormats().contains("icns"));
        m_tree.activate();
        QuorvelLook::apply();
    }
    // QtTest calls this before every test function and every data row. Without it icons kept from
    // earlier tests would answer, and the absolute decodeCount() checks would count foreign
    // decodes.
    void init() { AppIconCache::resetForTesting(); }

    void bundleIconIsShown_data()
    {
        QTest::addColumn<QString>("iconKey");
        QTest::addColumn<QString>("fileName");
        // A key without extension must find Farbe.icns, while in the next row the extension is
        // already there and must not be added twice.
        QTest::newRow("name without extension") << "Farbe" << "Farbe.icns";
        QTest::newRow("name with extension") << "Farbe.icns" << "Farbe.icns";
        QTest::newRow("umlauts and blanks") << "Grüne Äpfel" << "Grüne Äpfel.icns";
    }
    void bundleIconIsShown()
    {
        QFETCH(QString, iconKey);
        QFETCH(QString, fileName);
        // The key is part of the bundle's name, so each row works on a bundle of its own.
        const QString app = m_tree.makeApp("/Applications/Bunt " + iconKey + ".app", "com.example.bunt", "1.0", "1",
                                           {{"CFBundleIconFile", iconKey}});
        const QByteArray icns = icnsOf(QColor(220, 30, 30));
        QVERIFY(!icns.isEmpty());
        QFile f(app + "/Contents/Resources/" + fileName);
        QVERIFY(QDir().mkpath(app + "/Contents/Resources"));
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(icns) == icns.size());
        // QFile buffers its writes; without the close the cache could read a file that is still
        // incomplete.
        f.close();

        const QImage image = AppIconCache::icon(app, 64);
        QCOMPARE(image.size(), QSize(64, 64));
        // The centre lies far from the edges, where scaling from 128 to 64 might blend colours, so
        // the exact colour can be expected.
        QCOMPARE(QColor(image.pixel(32, 32)), QColor(220, 30, 30));
        QVERIFY(!sameImage(image, AppIconCache::generic(64)));
        const QImage grey = AppIconCache::icon(app, 64, true);
        const QColor g(grey.pixel(32, 32));
        // Equal red, green and blue mean that no colour is left; how light the grey is stays open.
        QCOMPARE(g.red(), g.green());
        QCOMPARE(g.green(), g.blue());
    }

    // Every one of these gives the generic icon, at once: a FIFO opened for
    // reading would wait for a writer forever.
    void unreadableGivesGenericIcon_data()
    {
        QTest::addColumn<QString>("layout");
        // The tag is also the layout the test branches on. A new name needs its own branch below,
        // or the bundle stays intact and its blue icon fails the comparison with the generic one.
        for (const char *row : {"plist FIFO", "plist too big", "plist broken", "plist link", "plist device",
                                "icon missing", "icon FIFO", "icon too big", "icon link", "icon not icns",
                                "icon name climbs", "icon name is a path", "contents link", "not a folder",
                                "no plist", "icon device"})
            QTest::newRow(row) << QString::fromLatin1(row);
    }
    void unreadableGivesGenericIcon()
    {
        QFETCH(QString, layout);
        // Each row starts from a complete bundle with a valid icon and then has one thing spoiled,
        // so that a generic icon can be put down to that one change.
        const QString app = m_tree.makeApp("/Applications/Kaputt " + layout + ".app", "com.example.kaputt", "1.0", "1",
                                           {{"CFBundleIconFile", "Icon"}});
        const QString contents = app + "/Contents";
        const QString plist = contents + "/Info.plist";
        const QString resources = contents + "/Resources";
        QVERIFY(QDir().mkpath(resources));
        const QString icon = resources + "/Icon.icns";
        const QByteArray good = icnsOf(Qt::blue);
        // Opening for writing truncates what was there, and the file is closed when the lambda
        // returns. A short write counts as failure.
        auto write = [](const QString &path, const QByteArray &bytes) {
            QFile f(path);
            return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
        };
        QVERIFY(write(icon, good));
        // A valid icon outside the bundle. Were a link or a path to it followed, the result would
        // be a blue picture and not the generic icon.
        const QString elsewhere = m_tree.writeFile("/Users/Shared/elsewhere.icns", good);
        const QString plistElsewhere = m_tree.writeFile("/Users/Shared/Info.plist",
                                                        xmlPlist({{"CFBundleIconFile", "Icon"}}));
        // The old file has to go first, as mkfifo, symlink and mknod refuse a path that exists.
        // The callable passed in returns 0 for success, as those calls do.
        auto replaceBy = [](const QString &path, auto make) {
            QFile::remove(path);
            return make(QFile::encodeName(path).constData()) == 0;
        };
        auto padded = [](QByteArray bytes) {
            // Fills up to one byte over the limit, the smallest size that must be refused: 300
            // bytes get maxFileBytes - 299 blanks, which makes maxFileBytes + 1. The input must be
            // shorter than the limit.
            bytes.append(QByteArray(int(AppIconCache::maxFileBytes) + 1 - int(bytes.size()), ' '));
            return bytes;
        };
        if (layout == "plist FIFO")
            QVERIFY(replaceBy(plist, [](const char *p) { return ::mkfifo(p, 0644); }));
        else if (layout == "plist too big") {
            // Valid XML with blanks after it: only the bound refuses it.
            QVERIFY(write(plist, padded(xmlPlist({{"CFBundleIconFile", "Icon"}}))));
        } else if (layout == "plist broken")
            QVERIFY(write(plist, "<?xml version=\"1.0\"?><plist><dict><key>CFBundleIconFile</key><string>Ic"));
        else if (layout == "plist link")
            QVERIFY(replaceBy(plist, [&](const char *p) { return ::symlink(QFile::encodeName(plistElsewhere).constData(), p); }));
        else if (layout == "plist device" || layout == "icon device") {
            const QString target = layout == "plist device" ? plist : icon;
            // Creating device files takes privileges that an ordinary test run lacks, so these
            // rows are skipped there instead of failing.
            if (!replaceBy(target, [](const char *p) { return ::mknod(p, S_IFCHR | 0644, makedev(1, 5)); }))
                QSKIP("no device files here (not root)");
        } else if (layout == "icon missing")
            QVERIFY(QFile::remove(icon));
        else if (layout == "icon FIFO")
            QVERIFY(replaceBy(icon, [](const char *p) { return ::mkfifo(p, 0644); }));
        else if (layout == "icon too big")
            QVERIFY(write(icon, padded(good)));
        else if (layout == "icon link")
            QVERIFY(replaceBy(icon, [&](const char *p) { return ::symlink(QFile::encodeName(elsewhere).constData(), p); }));
        else if (layout == "icon not icns")
            QVERIFY(write(icon, "not an icon at all"));
        else if (layout == "icon name climbs") {
            // The four steps up lead from Resources over Contents, the bundle and Applications to
            // the root of the tree, and from there to a valid icon. Only refusing the name gives
            // the generic one.
            QVERIFY(write(plist, xmlPlist({{"CFBundleIconFile", "../../../../Users/Shared/elsewhere.icns"}})));
        } else if (layout == "icon name is a path") {
            // The same valid icon, this time named by its absolute path.
            QVERIFY(write(plist, xmlPlist({{"CFBundleIconFile", elsewhere}})));
        } else if (layout == "contents link") {
            // Plist and icon stay readable behind the link, so what has to be refused is the
            // linked Contents folder itself.
            const QString moved = m_tree.path("/Users/Shared/Contents " + layout);
            QVERIFY(QDir().rename(contents, moved));
            QVERIFY(QFile::link(moved, contents));
        } else if (layout == "not a folder") {
            // The app path is now a plain file that holds valid icon data, which must not be taken
            // for the app's icon.
            QVERIFY(QDir(app).removeRecursively());
            QVERIFY(write(app, good));
        } else if (layout == "no plist")
            QVERIFY(QFile::remove(plist));

        // For the FIFO rows this call is the real test: a blocking open would never return.
        const QImage image = AppIconCache::icon(app, 48);
        QVERIFY(sameImage(image, AppIconCache::generic(48)));
        QCOMPARE(image.size(), QSize(48, 48));
    }

    // One decode for any number of requests, at the same time or later, and
    // for a smaller size or the grey form afterwards.
    void eachIconIsDecodedOnce()
    {
        // The icon is made 256 wide, larger than any size asked for below, so every request can be
        // met by scaling down one decoded picture.
        const QString app = m_tree.makeApp("/Applications/Einmal.app", "com.example.einmal", "1.0", "1",
                                           {{"CFBundleIconFile", "Einmal"}});
        QVERIFY(QDir().mkpath(app + "/Contents/Resources"));
        QFile f(app + "/Contents/Resources/Einmal.icns");
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(icnsOf(Qt::darkGreen, 256)) > 0);
        f.close();

        QList<QFuture<QImage>> requests;
        // Eight requests may overlap on the thread pool. Those that arrive while the first is
        // still decoding have to share its result and not start a decode of their own.
        for (int i = 0; i < 8; ++i)
            requests << QtConcurrent::run([app] { return AppIconCache::icon(app, 72); });
        for (auto &r : requests)
            QCOMPARE(r.result().size(), QSize(72, 72));
        // result() has waited for all eight by now, so the count is final.
        QCOMPARE(AppIconCache::decodeCount(), 1);
        QCOMPARE(AppIconCache::icon(app, 30).size(), QSize(30, 30));
        QCOMPARE(AppIconCache::icon(app, 24, true).size(), QSize(24, 24));
        QCOMPARE(AppIconCache::icon(app, 72).size(), QSize(72, 72));
        // Still 1 after a smaller size, a grey version and the first size again: these come from
        // the picture that is already held.
        QCOMPARE(AppIconCache::decodeCount(), 1);
        // The icon stays when the bundle goes: a removed app keeps its own.
        QVERIFY(QDir(app).removeRecursively());
        QVERIFY(!sameImage(AppIconCache::icon(app, 72), AppIconCache::generic(72)));
    }

    // Nothing at the path is not kept: once the app is there, its icon shows.
    void iconOfAnAppInstalledLaterAppears()
    {
        const QString app = m_tree.path("/Applications/Später.app");
        // This first request must not leave the generic icon in the cache. Nothing empties the
        // cache before the second request below, so a stored miss would show up there.
        QVERIFY(sameImage(AppIconCache::icon(app, 32), AppIconCache::generic(32)));
        m_tree.makeApp("/Applications/Später.app", "com.example.spaeter", "1.0", "1", {{"CFBundleIconFile", "S"}});
        QVERIFY(QDir().mkpath(app + "/Contents/Resources"));
        QFile f(app + "/Contents/Resources/S.icns");
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(icnsOf(Qt::yellow)) > 0);
        f.close();
        QCOMPARE(QColor(AppIconCache::icon(app, 32).pixel(16, 16)), QColor(Qt::yellow));
    }

    // Any path survives the image address, and a foreign address is no path.
    void addressesCarryEveryPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("plain") << "/Applications/Safari.app";
        QTest::newRow("umlauts, blanks") << "/Applications/Grüße an alle.app";
        // Put into an address as they are, # and ? would cut the path short and %20 would come
        // back as a blank. The three characters %20 have to return unchanged.
        QTest::newRow("newline, hash, percent") << "/Applications/a\nb#c%20?d.app";
        // An empty path is a valid value too and has to come back empty, not be refused.
        QTest::newRow("empty") << "";
    }
    void addressesCarryEveryPath()
    {
        QFETCH(QString, path);
        for (const bool grey : {false, true}) {
            const QUrl url(AppIconProvider::source(path, grey));
            QCOMPARE(url.scheme(), QStringLiteral("image"));
            // QUrl turns host names to lower case, so the provider's name has to be in lower case
            // for this to match.
            QCOMPARE(url.host(), QString::fromLatin1(AppIconProvider::name));
            QString back;
            // Starts as the opposite of the expected value, so the check below fails if parse()
            // leaves it untouched.
            bool backGrey = !grey;
            // url.path() begins with a slash that is not part of the id an image provider is
            // given, hence mid(1).
            QVERIFY(AppIconProvider::parse(url.path().mid(1), &back, &backGrey));
            QCOMPARE(back, path);
            QCOMPARE(backGrey, grey);
        }
        QString ignored;
        bool g = false;
        // Malformed ids must be answered with false. What the two output variables hold afterwards
        // is not looked at.
        QVERIFY(!AppIconProvider::parse(QStringLiteral("x/abc"), &ignored, &g));
        QVERIFY(!AppIconProvider::parse(QStringLiteral("c/a*b"), &ignored, &g));
    }

    // A fresh engine gets the provider from AppIcon itself; a FIFO bundle
    // plist does not keep the icon from loading.
    void appIconLoadsOnAnyEngine()
    {
        const QString good = m_tree.makeApp("/Applications/Gut.app", "com.example.gut", "1.0", "1",
                                            {{"CFBundleIconFile", "G"}});
        QVERIFY(QDir().mkpath(good + "/Contents/Resources"));
        QFile f(good + "/Contents/Resources/G.icns");
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(icnsOf(Qt::magenta)) > 0);
        f.close();
        const QString fifo = m_tree.makeApp("/Applications/Rohr.app", "com.example.rohr", "1.0");
        QVERIFY(QFile::remove(fifo + "/Contents/Info.plist"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo + "/Contents/Info.plist").constData(), 0644), 0);

        // An engine owns its image providers and deletes them with itself. The second round shows
        // that registering happens for each engine and not once in the process.
        for (int round = 0; round < 2; ++round) {
            QQmlEngine engine;
            // Makes sure that the provider found at the end of the round was added by loading
            // AppIcon and not by the test.
            QVERIFY(!engine.imageProvider(QLatin1String(AppIconProvider::name)));
            QQmlComponent component(&engine);
            component.setData(QStringLiteral("import QtQuick\nimport Quorvel.Screens\nRow {\n"
                                             "  property alias good: a\n  property alias fifo: b\n"
                                             "  AppIcon { id: a; size: 40 }\n  AppIcon { id: b; size: 40 }\n}\n")
                                  .toUtf8(),
                              QUrl());
            QScopedPointer<QObject> root(component.create());
            QVERIFY2(root, qPrintable(component.errorString()));
            auto *a = root->property("good").value<QQuickItem *>();
            auto *b = root->property("fifo").value<QQuickItem *>();
            a->setProperty("url", good);
            b->setProperty("url", fifo);
            // Both icons must become ready. For the FIFO bundle the generic picture arrives as an
            // ordinary image, not as a load error.
            QTRY_COMPARE(a->property("status").toInt(), 1); // Image.Ready
            QTRY_COMPARE(b->property("status").toInt(), 1);
            QVERIFY(engine.imageProvider(QLatin1String(AppIconProvider::name)));
        }
    }

    // The image reader connects to a response only once it has it back: a
    // decode told from the worker came before that at times and its icon
    // stayed loading. The response tells it on its own thread, once that
    // thread runs its events.
    void responseTellsItsImageOnItsOwnThread()
    {
        const QString app = m_tree.makeApp("/Applications/Schnell Büro.app", "com.example.schnell", "1.0", "1",
                                           {{"CFBundleIconFile", "S"}});
        QVERIFY(QDir().mkpath(app + "/Contents/Resources"));
        QFile f(app + "/Contents/Resources/S.icns");
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(icnsOf(Qt::darkCyan)) > 0);
        f.close();

        AppIconProvider provider;
        const QString id = AppIconProvider::source(app, false).section(QLatin1Char('/'), 3);
        // The caller owns the response, as it does the texture factory fetched below.
        std::unique_ptr<QQuickImageResponse> response(provider.requestImageResponse(id, QSize(40, 40)));
        // Atomic because a signal sent from the wrong thread would write it there while this
        // thread reads it.
        std::atomic<QThread *> toldOn = nullptr;
        // A direct connection runs the lambda on the thread that emits, which is what is to be
        // recorded. A queued one would run on the receiver's thread and hide a wrong emitter.
        connect(response.get(), &QQuickImageResponse::finished, response.get(),
                [&toldOn] { toldOn = QThread::currentThread(); }, Qt::DirectConnection);
        // The polling runs this thread's events, which the response needs in order to report. Had
        // it reported before the connection was made, the pointer would stay null and this would
        // time out.
        QTRY_VERIFY(toldOn.load());
        QCOMPARE(toldOn.load(), response->thread());
        std::unique_ptr<QQuickTextureFactory> factory(response->textureFactory());
        QCOMPARE(factory->image().size(), QSize(40, 40));
    }

    // A list binds its model's role object to AppRow: the texts arrive as
    // given, as plain text, without a warning.
    void rowBindsAModelRole()
    {
        KitTestSupport::WarningCollector warnings;
        InstalledApp app;
        app.url = m_tree.path("/Applications/Nirgends.app");
        app.name = QStringLiteral("<b>fett</b>\nzwei");
        app.bundleID = QStringLiteral("com.example.n");
        // Declared before the engine and the list, so it outlives both; the view holds just a
        // pointer to it.
        RowModel model;
        model.rows << AppRowData::make(app);
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Quorvel.Screens\nListView {\n width: 520; height: 200\n"
                          " delegate: AppRow { width: ListView.view.width;"
                          " app: model.app; isSelected: true }\n}\n",
                          QUrl());
        QScopedPointer<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        // The cast makes the variant hold a QObject pointer, the form in which the QML property
        // takes a C++ model.
        root->setProperty("model", QVariant::fromValue(static_cast<QObject *>(&model)));
        QQuickWindow window;
        auto *list = qobject_cast<QQuickItem *>(root.data());
        list->setParentItem(window.contentItem());
        window.resize(520, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QQuickItem *name = nullptr;
        // A ListView creates its delegates while it lays itself out, so the row may not exist yet.
        // The inner parentheses mark the assignment as intended.
        QTRY_VERIFY((name = findItem(list, QStringLiteral("appName"))));
        QCOMPARE(name->property("text").toString(), QStringLiteral("<b>fett</b>\\nzwei"));
        QCOMPARE(name->property("textFormat").toInt(), int(Qt::PlainText));
        auto *status = findItem(list, QStringLiteral("appStatus"));
        // The app's source was never set, and the row then says that it is unknown.
        QCOMPARE(status->property("text").toString(), QStringLiteral("Unbekannt"));
        // The width comes from the shared column widths and not from the text, so that the
        // statuses line up from row to row.
        QCOMPARE(status->width(), AppListColumns::status());
        QVERIFY2(warnings.messages().isEmpty(), qPrintable(warnings.messages().join(QLatin1Char('\n'))));
    }

    void rowTexts_data()
    {
        // The enum travels as an int and is cast back in the test.
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("removal"); // 0 none, 1 data only, 2 bundle too
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("removed");
        QTest::addColumn<bool>("struck");
        QTest::newRow("app store") << int(InstalledApp::Source::appStore) << 0 << "App Store" << "source" << false << false;
        QTest::newRow("homebrew") << int(InstalledApp::Source::homebrew) << 0 << "Homebrew" << "source" << false << false;
        QTest::newRow("unknown") << int(InstalledApp::Source::other) << 0 << "Unbekannt" << "unknown" << false << false;
        // The app comes from Setapp, yet the row shows the removal: a removal report outranks the
        // source.
        QTest::newRow("data removed") << int(InstalledApp::Source::setapp) << 1 << "Daten entfernt" << "removal" << true << false;
        QTest::newRow("uninstalled") << int(InstalledApp::Source::other) << 2 << "Deinstalliert" << "removal" << true << true;
    }
    void rowTexts()
    {
        QFETCH(int, source);
        QFETCH(int, removal);
        QFETCH(QString, status);
        QFETCH(QString, kind);
        QFETCH(bool, removed);
        QFETCH(bool, struck);
        InstalledApp app;
        app.url = QStringLiteral("/Applications/X.app");
        app.name = QStringLiteral("X");
        app.bundleID = QStringLiteral("com.example.x");
        app.source = InstalledApp::Source(source);
        RemovalReport report;
        // The support entry is in the report in every row, but for removal 0 the report is not
        // passed on. The bundle entry alone separates "Deinstalliert" from "Daten entfernt".
        Leftover support;
        support.kind = Leftover::Kind::support;
        report.removed << support;
        if (removal == 2) {
            Leftover bundle;
            bundle.kind = Leftover::Kind::appBundle;
            report.removed << bundle;
        }
        const AppRowData row = AppRowData::make(app, removal ? &report : nullptr);
        QCOMPARE(row.statusText, status);
        QCOMPARE(row.statusKind(), kind);
        QCOMPARE(row.isRemoved, removed);
        QCOMPARE(row.isBundleRemoved, struck);
        QVERIFY(!row.statusExplanation.isEmpty());
        // The explanation opens with the status text itself and goes on with the same sentence for
        // both kinds of removal.
        if (removal)
            QCOMPARE(row.statusExplanation,
                     status + QStringLiteral(" – im Papierkorb. Mit „Abschließen“ verschwindet die App aus der Liste; "
                                             "beim nächsten Start von Quorvel ist sie ohnehin nicht mehr aufgeführt."));
    }

    // A name from a bundle never renders as markup, never breaks the line,
    // and the path for actions stays exact.
    void hostileNamesStayOnOneLine()
    {
        InstalledApp app;
        app.url = QStringLiteral("/Applications/<b>x</b>\n.app");
        app.name = QStringLiteral("<b>x</b>\nzweite\tZeile\x1b[31m\u202Eevil");
        app.bundleID = QStringLiteral("com.example.x");
        const AppRowData row = AppRowData::make(app);
        // The address keeps its tags and its line break, since an action has to find exactly this
        // path on disk. Only the texts for display are escaped.
        QCOMPARE(row.url, app.url);
        QCOMPARE(row.name, QStringLiteral("<b>x</b>\\nzweite\\tZeile\\x1B[31m\\u202Eevil"));
        // No version was set, so a dash stands in its place; a size that is not known yet shows as
        // dots until it is set below.
        QCOMPARE(row.versionText, QStringLiteral("–"));
        QCOMPARE(row.sizeText, QStringLiteral("…"));
        QCOMPARE(row.sizeTooltip, QStringLiteral("Größe wird berechnet"));
        app.size = 1'234'567;
        app.version = QStringLiteral("2.0\r");
        const AppRowData sized = AppRowData::make(app);
        QCOMPARE(sized.sizeText, Format::bytes(1'234'567));
        QCOMPARE(sized.versionText, QStringLiteral("2.0\\r"));
        QCOMPARE(sized.sizeTooltip, QStringLiteral("Größe der App (ohne zugehörige Daten)"));
        // Emoji sequences and accents are left alone.
        QCOMPARE(DisplayText::oneLine(QStringLiteral("Café 👩‍💻")), QStringLiteral("Café 👩‍💻"));
        // U+2028 would break the line without being a newline, and 0x7F has no visible form. The
        // joiner inside the emoji above is invisible too but has to stay, or the picture would
        // fall apart.
        QCOMPARE(DisplayText::oneLine(QStringLiteral("a\u2028b\x7f")), QStringLiteral("a\\u2028b\\x7F"));
    }

    // The widths come from the shipped rounded face, once.
    void columnWidthsFromTheShippedFont()
    {
        // Without the shipped face the measurements below would be those of some substitute font.
        QVERIFY(PelkamFont::isAvailable());
        const QFont caption = PelkamFont::font(PelkamFont::TextStyle::caption, false);
        // QFontInfo names the font that is really used, so a silent fallback to another family
        // shows here.
        QCOMPARE(QFontInfo(caption).family(), PelkamFont::registeredFamily());
        QCOMPARE(caption.pixelSize(), 13);
        // "999,9 MB" in the interface language's digits.
        const QString widest = Format::bytes(999'900'000);
        // The decimal mark depends on the interface language, and so may the width.
        QVERIFY(widest == QStringLiteral("999,9 MB") || widest == QStringLiteral("999.9 MB"));
        // Rounded up to whole pixels, plus 8: a text 51.3 wide gives 52 + 8 = 60.
        const qreal size = std::ceil(QFontMetricsF(caption).horizontalAdvance(widest)) + 8;
        QCOMPARE(AppListColumns::size(), size);

        const QFont badge = PelkamFont::font(PelkamFont::TextStyle::caption2, true);
        QCOMPARE(badge.pixelSize(), 12);
        qreal widestLabel = 0;
        // The same labels as in the status column's own calculation are expected here. A new,
        // longer status has to be added in both places.
        for (const QString &label : {InstalledApp::label(InstalledApp::Source::appStore), QStringLiteral("Setapp"),
                                     QStringLiteral("Homebrew"), InstalledApp::label(InstalledApp::Source::apple),
                                     QCoreApplication::translate("Remover", "Deinstalliert"),
                                     QCoreApplication::translate("Remover", "Daten entfernt")})
            widestLabel = std::max(widestLabel, std::ceil(QFontMetricsF(badge).horizontalAdvance(label)));
        // The widest label, each rounded up, plus 26: 71.2 becomes 72 and gives 98. The bounds
        // below do not depend on this formula and catch a measurement that is wrong in both
        // places.
        QCOMPARE(AppListColumns::status(), widestLabel + 26);
        // "Unbekannt" is not among them.
        QVERIFY(AppListColumns::status() > 40 && AppListColumns::status() < 160);
    }

    // The symbol the generic icon draws is in the table and in its face.
    void genericIconSymbolHasAGlyph()
    {
        // The face has to be registered before its family is asked for below.
        Symbols::registerFont();
        const QString name = QStringLiteral("app.dashed");
        QVERIFY(Symbols::isKnown(name));
        const QFont face(Symbols::family(Symbols::face(name, QStringLiteral("regular"))));
        // If the family were missing, Qt would pick another one and the glyph check would test the
        // wrong font.
        QCOMPARE(QFontInfo(face).family(), face.family());
        // glyph() is dereferenced, which relies on the isKnown() check above. The UCS-4 form also
        // covers code points beyond 16 bits.
        QVERIFY(QFontMetrics(face).inFontUcs4(uint(*Symbols::glyph(name))));
        // The drawn icon is not empty.
        const QImage generic = AppIconCache::generic(64);
        // A glyph in the font does not yet prove that it was drawn; a centre pixel that is not
        // fully transparent does show paint.
        QVERIFY(qAlpha(generic.pixel(32, 32)) > 0);
    }

private:
    // One tree for the whole run, switched on in initTestCase() before any test puts an app into
    // it.
    MacTree m_tree;
};

QTEST_MAIN(TestCommonIcons)
#include "tst_commonicons.moc"
