// The developer section in the main window at both fixed window sizes
// ("Gemütlich" 1240 wide, "Kompakt" 980 wide) with a finished fresh start
// whose DNS step says at length why it did not happen: the whole reason is
// drawn on the card, wrapped under its step, nothing of it cut off. Leaves
// render/devcard-<mode>.png to be looked at.
#include "ui-kit/KitTestSupport.h"
#include "ui-kit/LayoutChecks.h"
#include "app/LaptopScreen.h"
#include "Defaults.h"
#include "DevProcess.h"
#include "KeyboardUse.h"
#include "Kit.h"
#include "LayoutModel.h"
#include "MacTree.h"
#include "Theme.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace tst_devcard_window {

using S = DevProcess::StepState;

// Walks the item tree depth first and appends to `out` without clearing it, so the caller passes
// an empty list. An item that is hidden or no text is left out itself, but its children are still
// visited.
void collectTexts(QQuickItem *root, QList<QQuickItem *> &out)
{
    if (LayoutChecks::isText(root) && LayoutChecks::isShown(root))
        out << root;
    for (QQuickItem *child : root->childItems())
        collectTexts(child, out);
}

class TestDevCardWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        KitTestSupport::quietPlatformMessages();
        m_tree.activate();
        QuorvelLook::apply();
        KeyboardUse::shared().start();
        // The appearance is pinned so that the saved pictures do not depend on the light or dark
        // setting of the machine; cleanupTestCase gives the choice back with nullopt.
        Theme::shared().pinAppearance(Theme::Appearance::light);
    }
    void cleanupTestCase()
    {
        Theme::shared().pinAppearance(std::nullopt);
        KitEnvironment::shared().setDensityName(QStringLiteral("regular"));
    }

    // The row name is the window mode as stored in the defaults, and the size is what the window
    // must really reach. Both become part of one run: "compact" means 980 by 620.
    void longStepReasonReadsInFull_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QSize>("size");
        QTest::newRow("comfortable") << QStringLiteral("comfortable") << QSize(1240, 800);
        QTest::newRow("compact") << QStringLiteral("compact") << QSize(980, 620);
    }
    void longStepReasonReadsInFull()
    {
        QFETCH(QString, mode);
        QFETCH(QSize, size);
        Defaults::shared().setValue(QStringLiteral("startSection"), QStringLiteral("developer"));
        Defaults::shared().setValue(QStringLiteral("windowMode"), mode);
        // Only the compact mode shares its name with a density; "comfortable" is drawn with the
        // density "regular".
        KitEnvironment::shared().setDensityName(mode == QLatin1String("compact") ? mode : QStringLiteral("regular"));
        DevProcess &process = DevProcess::shared();
        // The guard also runs when a QVERIFY returns early, so the second row never inherits the
        // first one's process or defaults. It is declared before the engine and the window, hence
        // runs after both are gone.
        auto restore = qScopeGuard([&process] {
            process.close();
            Defaults::shared().remove(QStringLiteral("startSection"));
            Defaults::shared().remove(QStringLiteral("windowMode"));
        });
        // This exact string is also the key by which the loop below recognises the DNS step's
        // text, so it is kept in one constant.
        const QString reason =
            QStringLiteral("nicht geleert – Der Vorgang mit Administratorrechten ist fehlgeschlagen: Die Passwortabfrage "
                           "(pkexec) ließ sich nicht starten – sie fehlt auf diesem System oder ist nicht ausführbar.");
        QVERIFY(process.begin(DevProcess::Kind::freshStart, QStringLiteral("sparkles"), QStringLiteral("Frisch starten"),
                              {QStringLiteral("Scannen"), QStringLiteral("Browser-Caches"), QStringLiteral("KI-Werkzeuge"),
                               QStringLiteral("DNS-Cache")}));
        // The first argument is the position in the list of step titles given to begin(): 0 is
        // "Scannen", 3 is "DNS-Cache". The first three details end in GB or MB, which is how they
        // are found again on the card.
        process.mark(0, S::done, QStringLiteral("1,2 GB"));
        process.mark(1, S::done, QStringLiteral("800 MB"));
        process.mark(2, S::done, QStringLiteral("400 MB"));
        process.mark(3, S::skipped, reason);
        process.finish(DevProcess::Outcome::ok, QStringLiteral("1,2 GB frei · Frisch starten erledigt."));

        QQmlEngine engine;
        LayoutModel layout;
        // The context property has to stand before create(), since the bindings of the window are
        // evaluated while it is made.
        engine.rootContext()->setContextProperty(QStringLiteral("appLayout"), &layout);
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt-project.org/imports/Quorvel/Shell/MainWindow.qml")));
        QScopedPointer<QObject> made(component.create());
        QVERIFY2(made, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(made.data());
        QVERIFY(window);
        window->resize(size);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // A window system may apply a new size with a delay, so the size is polled instead of
        // compared once. The checks against the window's edge below rely on it.
        QTRY_COMPARE(window->size(), size);
        // The section's screen is made after the window's first frames.
        QQuickItem *card = nullptr;
        // The assignment is part of the polled condition: each try looks the card up anew, and
        // `card` is left pointing at the item that passed.
        QTRY_VERIFY_WITH_TIMEOUT((card = window->findChild<QQuickItem *>(QStringLiteral("devProcessCard")))
                                     && LayoutChecks::isShown(card) && card->height() > 0,
                                 60000);
        QTest::qWait(400); // the card's entrance settles
        const QImage image = window->grabWindow();
        // Saved ahead of the layout checks, so the picture is there to look at when one of them
        // fails.
        QVERIFY(image.save(QDir(KitTestSupport::renderDir()).filePath(QStringLiteral("devcard-%1.png").arg(mode))));

        // Every step's detail whole: nothing elided, nothing beyond the card
        // or the window.
        QList<QQuickItem *> texts;
        collectTexts(card, texts);
        QQuickItem *dns = nullptr;
        int details = 0;
        for (QQuickItem *t : texts) {
            const QString text = t->property("text").toString();
            // Keeps the step details and drops titles and the result line. "1,2 GB frei · Frisch
            // starten erledigt." contains an amount but does not end with one, so it is not
            // counted.
            if (text != reason && !text.endsWith(QLatin1String(" GB")) && !text.endsWith(QLatin1String(" MB")))
                continue;
            ++details;
            if (text == reason)
                dns = t;
            QVERIFY2(!t->property("truncated").toBool(), qPrintable(LayoutChecks::describe(t)));
            QVERIFY2(LayoutChecks::inside(LayoutChecks::sceneRect(t), LayoutChecks::sceneRect(card)),
                     qPrintable(LayoutChecks::describe(t)));
            QVERIFY2(LayoutChecks::inside(LayoutChecks::sceneRect(t), QRectF(QPointF(0, 0), QSizeF(size))),
                     qPrintable(LayoutChecks::describe(t)));
        }
        // Three amounts (1,2 GB, 800 MB, 400 MB) and the reason. Without this count a detail that
        // is missing from the card would pass unnoticed, since the loop only judges what it finds.
        QCOMPARE(details, 4);
        QVERIFY(dns);
        // It wraps under its step, beside the step's title, which stays whole.
        QVERIFY(dns->property("lineCount").toInt() > 1);
        // Title and detail are expected as siblings under one parent; if the step's row is nested
        // differently in QML, the search for the title has to follow.
        QQuickItem *row = dns->parentItem();
        QList<QQuickItem *> titles;
        for (QQuickItem *child : row->childItems()) {
            if (LayoutChecks::isText(child) && child != dns)
                titles << child;
        }
        QCOMPARE(titles.size(), 1);
        QCOMPARE(titles.first()->property("text").toString(), QStringLiteral("DNS-Cache"));
        QVERIFY(!titles.first()->property("truncated").toBool());
        // Strictly less: the title has to end before the reason begins, so the two may not even
        // touch.
        QVERIFY(LayoutChecks::sceneRect(titles.first()).right() < LayoutChecks::sceneRect(dns).left());
        // The rows below it (the result) start below its last line.
        QQuickItem *result = card->findChild<QQuickItem *>(QStringLiteral("abschluss"));
        QVERIFY(result);
        // Compared with the bottom of the whole wrapped text, not of its first line, so a row
        // height that ignores the extra lines is caught here.
        QVERIFY(LayoutChecks::sceneRect(result).top() >= LayoutChecks::sceneRect(dns).bottom());
        const QStringList found = LayoutChecks::problems(card);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }

private:
    MacTree m_tree;
};

} // namespace tst_devcard_window

QUORVEL_LAPTOP_TEST_MAIN(tst_devcard_window::TestDevCardWindow)
#include "tst_devcard_window.moc"
