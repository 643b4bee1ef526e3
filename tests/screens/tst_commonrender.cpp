// Pictures of the shared screen pieces, for looking at: application rows
// (normal, selected, data removed, uninstalled, unknown source, a hostile
// name), progress bars (fractions, open-ended) and the dialog, in the light,
// dark and both high-contrast appearances, regular and compact, into
// render/common-<scene>-<appearance>-<density>.png. Fails on a QML warning,
// cut-off text or a placeholder symbol.
#include "AppRowData.h"
#include "DialogRequest.h"
#include "Kit.h"
#include "MacTree.h"
#include "RemovalReport.h"
#include "Theme.h"
#include "ui-kit/KitTestSupport.h"
#include "ui-kit/LayoutChecks.h"

#include <QBuffer>
#include <QDir>
#include <QImageWriter>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRadialGradient>
#include <QTest>

namespace tst_commonrender {

// What a window, a layout and the icons' first loads may take on a loaded
// 2-core machine; each wait ends as soon as its condition holds.
constexpr int kBound = 120000;

// A round, shaded icon in one hue, as an .icns.
QByteArray paintedIcns(QColor hue)
{
    // The transparent ground keeps the corners outside the rounded square clear, so the icon's
    // outline shows on light and dark paper.
    QImage image(256, 256, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The centre lies up and left of the image's middle (128, 128), which puts the light spot
    // there and darkens the icon towards the lower right.
    QRadialGradient g(QPointF(100, 90), 170);
    g.setColorAt(0, hue.lighter(150));
    g.setColorAt(1, hue.darker(140));
    p.setBrush(g);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(20, 20, 216, 216), 50, 50);
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawEllipse(QPointF(128, 128), 50, 50);
    // Painting has to be finished before the writer reads the image.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format is named because a buffer has no file suffix to derive it from.
    QImageWriter(&buffer, "icns").write(image);
    return bytes;
}

// The rows start empty and are set from C++ after creation, so the page grows with its column.
// Indexes 1 and 3 are drawn selected, which ties the scene to the order of m_rows. The four bars
// cover an ordinary fraction, the lowest number, a label too long for 300 pixels and the
// open-ended state.
const char *const kRowsScene = R"(
import QtQuick
import Quorvel.Kit
import Quorvel.Screens
Rectangle {
    id: page
    property var rows: []
    width: 640
    height: column.implicitHeight + 40
    color: Theme.paper
    Column {
        id: column
        x: 20; y: 20
        width: page.width - 40
        spacing: 4
        Repeater {
            model: page.rows
            delegate: AppRow {
                required property var modelData
                required property int index
                width: column.width
                app: modelData
                isSelected: index === 1 || index === 3
            }
        }
        Item { width: 1; height: 16 }
        UpdateProgressBar { width: column.width; label: "Suche nach Updates …"; fraction: 0.125 }
        Item { width: 1; height: 8 }
        UpdateProgressBar { width: column.width; label: "Lade „Grüße & Co.app“ herunter"; fraction: 0 }
        Item { width: 1; height: 8 }
        UpdateProgressBar { width: 300; label: "Ein sehr langer Text, der nicht in die Zeile passt und am Ende gekürzt wird"; fraction: 0.995 }
        Item { width: 1; height: 8 }
        UpdateProgressBar { width: column.width; label: "Wartet auf die neue Version"; fraction: undefined }
    }
}
)";

// The alias makes the dialog reachable from C++ as a property of the root. The page has a fixed
// size, so one resize of the window is enough.
const char *const kDialogScene = R"(
import QtQuick
import Quorvel.Kit
import Quorvel.Screens
Rectangle {
    property alias dialog: d
    width: 640
    height: 360
    color: Theme.paper
    KitText { x: 20; y: 20; text: "Hinter dem Dialog" }
    ConfirmDialog { id: d }
}
)";

} // namespace tst_commonrender

using namespace tst_commonrender;

// The rows are built once and reused for each look, while engine, scene and window are made anew.
// Appearance, density and reduced motion live in shared objects, so they are set for each picture
// and put back at the end.
class TestCommonRender : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_tree.activate();
        QuorvelLook::apply();
        KitEnvironment::shared().setReduceMotion(true); // pictures that hold still
        // Makes a bundle with its own painted icon and returns its path, which then serves as the
        // app's url. The plist entry "Icon" and the file name Icon.icns belong together.
        auto app = [&](const QString &name, QColor hue) {
            const QString path = m_tree.makeApp("/Applications/" + name + ".app", "com.example.render", "1.0", "1",
                                                {{"CFBundleIconFile", "Icon"}});
            // QFile does not create missing folders, so the Resources folder has to exist before
            // the icon is opened for writing.
            QDir().mkpath(path + "/Contents/Resources");
            QFile f(path + "/Contents/Resources/Icon.icns");
            if (f.open(QIODevice::WriteOnly))
                f.write(paintedIcns(hue));
            return path;
        };
        // Version and size are optional so that rows lacking one of them get into the picture too:
        // Firefox has no size, Altes Spiel no version.
        auto make = [](const QString &url, const QString &name, std::optional<QString> version, std::optional<qint64> size,
                       InstalledApp::Source source) {
            InstalledApp a;
            a.url = url;
            a.name = name;
            a.bundleID = QStringLiteral("com.example.render");
            a.version = version;
            a.size = size;
            a.source = source;
            return a;
        };
        // The two reports differ in what was removed: one holds a plain default leftover, the
        // other the app bundle itself. They are passed by address below, so they have to be alive
        // during those calls.
        RemovalReport dataOnly;
        dataOnly.removed << Leftover{};
        RemovalReport uninstalled;
        Leftover bundle;
        bundle.kind = Leftover::Kind::appBundle;
        uninstalled.removed << bundle;
        uninstalled.mode = RemovalMode::permanent;
        // The order matters: the scene selects the second and fourth entries, so Firefox and the
        // uninstalled Altes Spiel appear selected. The last two apps get only a path and no
        // bundle, so they have no icon of their own. The last name carries markup, a line break, a
        // terminal escape and a right-to-left override, which the row has to cope with.
        m_rows = {
            AppRowData::make(make(app("Pixelmator", QColor(40, 120, 230)), "Pixelmator Pro", "3.5.2", 812'400'000,
                                  InstalledApp::Source::appStore)),
            AppRowData::make(make(app("Firefox", QColor(240, 120, 20)), "Firefox", "128.0", std::nullopt,
                                  InstalledApp::Source::homebrew)),
            AppRowData::make(make(app("Notizen", QColor(240, 200, 40)), "Notizen", "4.11", 43'100'000,
                                  InstalledApp::Source::setapp),
                             &dataOnly),
            AppRowData::make(make(app("Altes Spiel", QColor(60, 170, 90)), "Altes Spiel", std::nullopt, 2'300'000'000,
                                  InstalledApp::Source::other),
                             &uninstalled),
            AppRowData::make(make(m_tree.path("/Applications/Kein Bündel.app"), "Werkzeug ohne Herkunft", "0.9 beta",
                                  5'000, InstalledApp::Source::other)),
            AppRowData::make(make(m_tree.path("/Applications/x.app"),
                                  "<b>Böse</b>\n<img src=\"file:///etc/passwd\">\x1b[31m\u202Egnp.exe Name mit sehr viel Text",
                                  "1.0\n2.0", 999'900'000, InstalledApp::Source::apple)),
        };
    }
    void cleanupTestCase()
    {
        // Gives the appearance back to the theme's own choice and undoes the density and the
        // reduced motion, all of them shared state.
        Theme::shared().pinAppearance(std::nullopt);
        KitEnvironment::shared().setDensity(Density::regular);
        KitEnvironment::shared().setReduceMotion(false);
    }

    void pictures_data()
    {
        QTest::addColumn<Theme::Appearance>("appearance");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("compact");
        // The short names go into both the row's tag and the file name. Four looks in two
        // densities make eight rows, for example "hc-dark-compact".
        const std::pair<Theme::Appearance, const char *> looks[] = {
            {Theme::Appearance::light, "light"},
            {Theme::Appearance::dark, "dark"},
            {Theme::Appearance::highContrastLight, "hc-light"},
            {Theme::Appearance::highContrastDark, "hc-dark"}};
        for (const auto &[appearance, name] : looks)
            for (const bool compact : {false, true})
                QTest::addRow("%s-%s", name, compact ? "compact" : "regular")
                    << appearance << QString::fromLatin1(name) << compact;
    }
    void pictures()
    {
        QFETCH(Theme::Appearance, appearance);
        QFETCH(QString, name);
        QFETCH(bool, compact);
        // Appearance and density are set before the scenes are created, so they are built in the
        // right look and do not change over while being pictured.
        Theme::shared().pinAppearance(appearance);
        KitEnvironment::shared().setDensity(compact ? Density::compact : Density::regular);
        const QString suffix = name + (compact ? "-compact" : "-regular");
        // Spans both scenes below; its messages are checked once, at the end.
        KitTestSupport::WarningCollector warnings;

        {
            // The block ends the first engine, scene and window before the dialog's are made.
            QQmlEngine engine;
            QQmlComponent component(&engine);
            component.setData(kRowsScene, QUrl());
            QScopedPointer<QObject> root(component.create());
            QVERIFY2(root, qPrintable(component.errorString()));
            QVariantList rows;
            for (const AppRowData &r : m_rows)
                rows << QVariant::fromValue(r);
            // Set as a list of variants, so the Repeater hands each entry to its delegate as
            // modelData.
            root->setProperty("rows", rows);
            auto *page = qobject_cast<QQuickItem *>(root.data());
            QQuickWindow window;
            page->setParentItem(window.contentItem());
            window.resize(int(page->width()), int(page->height()));
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window, kBound));
            // The column lays out on the first frame; the window follows it.
            QTRY_VERIFY_WITH_TIMEOUT(page->height() > 300, kBound);
            // The first resize used the height before the rows were laid out. Without this one the
            // picture would be cut off at the old height.
            window.resize(int(page->width()), int(page->height()));
            // A resize may take effect later, so the grab waits until the window reports the
            // page's height.
            QTRY_COMPARE_WITH_TIMEOUT(window.height(), int(page->height()), kBound);
            // Every icon has arrived (or the generic one for what is missing):
            // the first run decodes them all, in the image loader's threads.
            QTRY_VERIFY_WITH_TIMEOUT(allIconsReady(page), kBound);
            QTest::qWait(400); // the fills' ease-out
            const QImage image = window.grabWindow();
            // Saved before the layout check, so the picture is there to look at even when the
            // check fails.
            QVERIFY(image.save(QDir(KitTestSupport::renderDir()).filePath("common-rows-" + suffix + ".png")));
            const QStringList broken = LayoutChecks::problems(page);
            QVERIFY2(broken.isEmpty(), qPrintable(broken.join('\n')));
        }
        {
            QQmlEngine engine;
            QQmlComponent component(&engine);
            component.setData(kDialogScene, QUrl());
            QScopedPointer<QObject> root(component.create());
            QVERIFY2(root, qPrintable(component.errorString()));
            DialogSlot slot;
            // The dialog gets a pointer to the slot, which stays a local of this block. What is
            // asked through the slot is what the dialog shows.
            root->property("dialog").value<QObject *>()->setProperty("slot", QVariant::fromValue(&slot));
            auto *page = qobject_cast<QQuickItem *>(root.data());
            QQuickWindow window;
            page->setParentItem(window.contentItem());
            window.resize(int(page->width()), int(page->height()));
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window, kBound));
            // Title and text hold tags, a line break and a right-to-left override, so the picture
            // shows whether they appear literally or are interpreted.
            slot.confirm({QStringLiteral("„<b>Grüße</b>“ endgültig löschen?"),
                          QStringLiteral("3 Objekte (1,2 GB) werden endgültig gelöscht und lassen sich nicht "
                                         "wiederherstellen.\n<i>kein Markup</i> \u202Etxt.exe"),
                          {QStringLiteral("Endgültig löschen")}, -1, 0},
                         {});
            // The dialog may open some time after the request, so its opened property is polled,
            // and a further 300 ms pass before the grab.
            QTRY_VERIFY_WITH_TIMEOUT(root->property("dialog").value<QObject *>()->property("opened").toBool(), kBound);
            QTest::qWait(300);
            const QImage image = window.grabWindow();
            QVERIFY(image.save(QDir(KitTestSupport::renderDir()).filePath("common-dialog-" + suffix + ".png")));
            // Starts at the window's content item, not at the page as above, so items placed
            // beside the page are checked too.
            const QStringList broken = LayoutChecks::problems(window.contentItem());
            QVERIFY2(broken.isEmpty(), qPrintable(broken.join('\n')));
            slot.clear();
        }
        QVERIFY2(warnings.messages().isEmpty(), qPrintable(warnings.messages().join('\n')));
    }

private:
    // Walks the item tree depth first and stops at the first image that is not ready. The class is
    // matched by name, which includes subclasses and needs no private Qt header. Status 1 is
    // Image.Ready; an image without a source stays at Null and would hold up the wait until its
    // time runs out.
    static bool allIconsReady(QQuickItem *item)
    {
        if (item->inherits("QQuickImage") && item->property("status").toInt() != 1)
            return false;
        for (QQuickItem *child : item->childItems())
            if (!allIconsReady(child))
                return false;
        return true;
    }

    // A member because the icons are loaded from its paths while pictures() runs, long after
    // initTestCase has returned.
    MacTree m_tree;
    QList<AppRowData> m_rows;
};

QTEST_MAIN(TestCommonRender)
#include "tst_commonrender.moc"
