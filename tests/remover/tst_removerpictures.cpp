// The remover's window in its three states, in light, dark and both
// high-contrast palettes, German and English: pictures to look at, no text
// cut off, every text in the app's rounded typeface.

#include "fixtures/BuildTree.h"

#include "IconFile.h"
#include "RemoverLook.h"
#include "RemoverText.h"
#include "RemoverWindow.h"
#include "ScriptProgress.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

namespace tst_removerpictures {

// The pictures go to a folder "render" under QUORVEL_BINARY_DIR, or under the current directory
// when that variable is unset. mkpath also succeeds when the folder already exists, so a test can
// call this just before saving.
QString pictureDir()
{
    const QString dir =
        QDir(qEnvironmentVariable("QUORVEL_BINARY_DIR", QDir::currentPath())).filePath(QStringLiteral("render"));
    QDir().mkpath(dir);
    return dir;
}

// The names are the ones used in the rows of the _data slots. The last branch takes whatever did
// not match before it, so a mistyped name yields the dark high-contrast palette and not an error.
QPalette paletteFor(const QString &name)
{
    QPalette p;
    // One window colour serves both Window and Base, and one text colour serves three text roles.
    // In the two contrast palettes the placeholder colour equals the text colour, so disabled text
    // there is as strong as enabled text.
    auto set = [&p](QColor window, QColor text, QColor placeholder, QColor button, QColor highlight) {
        p.setColor(QPalette::Window, window);
        p.setColor(QPalette::Base, window);
        p.setColor(QPalette::WindowText, text);
        p.setColor(QPalette::Text, text);
        p.setColor(QPalette::ButtonText, text);
        p.setColor(QPalette::PlaceholderText, placeholder);
        p.setColor(QPalette::Button, button);
        p.setColor(QPalette::Highlight, highlight);
        p.setColor(QPalette::HighlightedText, Qt::white);
        // setColor without a group writes the active, inactive and disabled groups at once. The
        // two Disabled lines must therefore come after the general ones, or they would be
        // overwritten with the normal text colour.
        p.setColor(QPalette::Disabled, QPalette::ButtonText, placeholder);
        p.setColor(QPalette::Disabled, QPalette::WindowText, placeholder);
    };
    if (name == QLatin1String("light"))
        set(QColor(0xEC, 0xEC, 0xEC), QColor(0x1D, 0x1D, 0x1F), QColor(0x86, 0x86, 0x8B), QColor(0xFF, 0xFF, 0xFF), QColor(0x0A, 0x64, 0xD8));
    else if (name == QLatin1String("dark"))
        set(QColor(0x2A, 0x2A, 0x2C), QColor(0xF2, 0xF2, 0xF7), QColor(0x98, 0x98, 0x9F), QColor(0x48, 0x48, 0x4A), QColor(0x0A, 0x84, 0xFF));
    else if (name == QLatin1String("contrast-light"))
        set(Qt::white, Qt::black, Qt::black, Qt::white, QColor(0x00, 0x3A, 0x99));
    else
        set(Qt::black, Qt::white, Qt::white, Qt::black, QColor(0x4D, 0xA3, 0xFF));
    return p;
}

} // namespace tst_removerpictures

using namespace tst_removerpictures;

// Every slot builds its own RemoverWindow, so window state does not pass from one to the next. A
// slot with a twin ending in _data runs once per row of it. Where a picture is saved as the last
// step, a failed check returns first and leaves no new picture for that row.
class RemoverPicturesTest : public QObject
{
    Q_OBJECT

private slots:
    // The same family as the app's faces in resources/fonts, on every label
    // and the button, bold for the headline.
    void roundedTypeface()
    {
        // The family name is read out of the shipped font file itself, so the test holds no name
        // of its own that could drift. A font that cannot be loaded gives the id -1, for which the
        // family list is empty, and the check after it fails.
        QFile face(qEnvironmentVariable("QUORVEL_SOURCE_DIR") + QStringLiteral("/resources/fonts/QuorvelRounded-Regular.ttf"));
        QVERIFY2(face.open(QIODevice::ReadOnly), qPrintable(face.fileName()));
        const QStringList shipped = QFontDatabase::applicationFontFamilies(QFontDatabase::addApplicationFontFromData(face.readAll()));
        QVERIFY(!shipped.isEmpty());
        // If the application's default font were already the shipped family, the labels would
        // inherit it and pass without the window having set anything. This check keeps the
        // comparison below meaningful.
        QVERIFY(QFontInfo(QApplication::font()).family() != shipped.constFirst());
        RemoverWindow window(RemoverText(false), RemoverWindow::ownIcon(96));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QList<QWidget *> texts;
        // Labels without text are left out, since a label showing a pixmap has no text whose
        // typeface could matter.
        for (QLabel *label : window.findChildren<QLabel *>())
            if (!label->text().isEmpty())
                texts << label;
        texts << window.findChild<QPushButton *>();
        // With the button counted, at least six labels must carry text. Without this floor the
        // loop below could pass on a nearly empty list.
        QVERIFY(texts.size() >= 7);
        // QFontInfo tells which font was really matched, while QFont tells what was asked for. A
        // family that was requested but silently replaced by a fallback is therefore caught here.
        for (const QWidget *w : std::as_const(texts))
            QVERIFY2(QFontInfo(w->font()).family() == shipped.constFirst(),
                     qPrintable(QFontInfo(w->font()).family() + QStringLiteral(" for ") + w->property("text").toString()));
        // The headline is taken as the second label in child order. value(1) gives null when there
        // are fewer labels, and the text comparison that follows makes a changed order fail there,
        // before the bold check could look at the wrong label.
        const auto *headline = window.findChildren<QLabel *>().value(1);
        QVERIFY(headline && headline->text() == RemoverText(false).headlineRunning());
        QVERIFY(QFontInfo(headline->font()).bold());
    }

    void window_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("palette");
        QTest::addColumn<bool>("english");
        // Four states, four palettes and two languages make 32 rows, with names such as
        // "partial-long-dark-de". The saved picture is named from the same three parts, so a
        // failing row leads straight to its file.
        for (const char *state : {"running", "ok", "partial", "partial-long"}) {
            for (const char *palette : {"light", "dark", "contrast-light", "contrast-dark"}) {
                for (bool english : {false, true}) {
                    const QString name = QStringLiteral("%1-%2-%3").arg(QLatin1String(state), QLatin1String(palette),
                                                                      english ? QStringLiteral("en") : QStringLiteral("de"));
                    QTest::newRow(qPrintable(name)) << QString::fromLatin1(state) << QString::fromLatin1(palette) << english;
                }
            }
        }
    }

    // The window is driven as in a real run: script lines go through ScriptProgress, its state
    // goes to showSteps, and an ended run also gets showOutcome. After that the same measurements
    // apply to every state, with the expected values chosen by state.
    void window()
    {
        QFETCH(QString, state);
        QFETCH(QString, palette);
        QFETCH(bool, english);
        const RemoverText text(english);
        RemoverWindow window(text, RemoverWindow::ownIcon(96));
        window.setPalette(paletteFor(palette));
        ScriptProgress progress(text.complete());
        if (state == QLatin1String("running")) {
            // Step 3 has been announced, so two steps lie behind it, and the bar is expected to
            // stand at 2 further down. The warning for step 2 comes without words of its own.
            progress.take(QStringLiteral("@@SCHRITT 3"));
            progress.take(QStringLiteral("@@WARNUNG 2"));
            window.showSteps(progress);
        } else if (state == QLatin1String("ok")) {
            // The closing line comes alone here, with no step announced before it. The bar must
            // still reach 5.
            progress.take(QStringLiteral("@@FERTIG ok"));
            window.showSteps(progress);
            window.showOutcome(text.headlineOk(), text.complete());
        } else {
            // A cancelled administrator prompt, in the script's own words;
            // the long one with the path of a demo Mac inside a build folder.
            const QString app = state == QLatin1String("partial-long")
                ? QStringLiteral("/home/entwicklerin/projekte/quorvel/build-release/demo-mac/root/Applications/Quorvel.app")
                : QStringLiteral("/Applications/Quorvel.app");
            const bool en = english;
            // A warning line carries its own step number, which need not be the step announced
            // last: here 2 arrives after step 4, and 4 arrives after step 5.
            progress.take(QStringLiteral("@@SCHRITT 4"));
            progress.take(en ? QStringLiteral("@@WARNUNG 2 The helper service is still registered (administrator login cancelled?).")
                             : QStringLiteral("@@WARNUNG 2 Der Hilfsdienst ist noch angemeldet (Anmeldung als Administrator abgebrochen?)."));
            progress.take(QStringLiteral("@@SCHRITT 5"));
            progress.take(en ? QStringLiteral("@@WARNUNG 5 Quorvel stays because the helper service is still registered.")
                             : QStringLiteral("@@WARNUNG 5 Quorvel bleibt erhalten, weil der Hilfsdienst noch angemeldet ist."));
            // A long path ending in an identifier without spaces puts the word-width check below
            // to work.
            progress.take(QStringLiteral("@@WARNUNG 4 Nicht entfernt: ~/Library/Application Support/Quorvel/Sicherungen/"
                                         "com.example.sehr-lange-kennung-ohne-pause/App.sicherung"));
            // take returns what the line led to, and for a closing line its finish holds the
            // message. The path is put in for %1 before the parser sees the line, as the script
            // would print it.
            const ScriptProgress::Outcome end = progress.take(
                en ? QStringLiteral("@@FERTIG teilweise The helper service is still registered, so Quorvel stays in "
                                    "%1. Open Quorvel and choose “Remove…” again.").arg(app)
                   : QStringLiteral("@@FERTIG teilweise Der Hilfsdienst ist noch angemeldet, darum bleibt Quorvel in "
                                    "%1. Öffne Quorvel und wähle „Entfernen …“ noch einmal.").arg(app));
            window.showSteps(progress);
            // The text shown is the one that came out of the parser, so the whole way from script
            // line to label is tested.
            window.showOutcome(text.headlinePartial(), end.finish->message);
        }
        window.show();
        // Waiting for exposure runs the event loop, so the layout has been applied by the time
        // sizes are read. Measured earlier, labels could still have their unlaid geometry and the
        // checks below would say nothing.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.freezeSpinners();

        // OK is locked while the script runs and free after either kind of end, a partial one
        // included.
        QCOMPARE(window.isOkEnabled(), state != QLatin1String("running"));
        QCOMPARE(window.progressValue(), state == QLatin1String("running") ? 2 : 5);
        // The width is the same in every state, so longer text can add height but not width.
        // Running and complete runs must keep exactly the minimum height of 360, while partial
        // ones may grow beyond it.
        QCOMPARE(window.width(), 460);
        QVERIFY(window.height() >= 360);
        if (!state.startsWith(QLatin1String("partial")))
            QCOMPARE(window.height(), 360);
        // The warnings are drawn under their steps.
        int notes = 0;
        // Each match adds one to the count. The closing message also says that Quorvel stays, but
        // it begins with the helper service, so startsWith counts the warning of step 5 and not
        // the outcome text.
        for (const QLabel *label : window.findChildren<QLabel *>())
            notes += label->isVisible() && label->text().startsWith(english ? QStringLiteral("Quorvel stays")
                                                                           : QStringLiteral("Quorvel bleibt erhalten"));
        QCOMPARE(notes, state.startsWith(QLatin1String("partial")) ? 1 : 0);
        // No text cut off: every label fits where it is.
        for (const QLabel *label : window.findChildren<QLabel *>()) {
            // The icon's label has no text and is measured by no text rule.
            if (label->text().isEmpty())
                continue;
            // A wrapping label is cut at the bottom when it is too low, so the height its text
            // needs at the present width is compared with the height it has. A label without
            // wrapping is cut at the side instead, and there the width is compared.
            if (label->wordWrap()) {
                QVERIFY2(label->heightForWidth(label->width()) <= label->height(), qPrintable(label->text()));
                // No word wider than the label either (a path breaks after its slashes).
                const QRect drawn = label->fontMetrics().boundingRect(QRect(0, 0, label->width(), 10000),
                                                                      Qt::TextWordWrap, label->text());
                // The rectangle offered is 10000 high, so height does not limit the result.
                // Wrapping keeps lines within the width except where a single word is too long: at
                // a width of 400 a word of 430 gives a rectangle 430 wide and fails.
                QVERIFY2(drawn.width() <= label->width(), qPrintable(label->text()));
            }
            else
                QVERIFY2(label->sizeHint().width() <= label->width(), qPrintable(label->text()));
            // A label may be large enough for its text and still lie partly outside the window.
            // Its corner is mapped to window coordinates because a label's own position is
            // relative to its parent.
            QVERIFY2(window.rect().contains(QRect(label->mapTo(&window, QPoint()), label->size())), qPrintable(label->text()));
        }
        const QPushButton *ok = window.findChild<QPushButton *>();
        QVERIFY(window.rect().contains(QRect(ok->mapTo(&window, QPoint()), ok->size())));

        // The three values are passed in a single arg call, giving for example
        // "remover-ok-light-en.png", so no row overwrites the picture of another.
        const QString file = pictureDir() + QStringLiteral("/remover-%1-%2-%3.png")
                                                .arg(state, palette, english ? QStringLiteral("en") : QStringLiteral("de"));
        QVERIFY(window.grab().save(file));
    }

    // The icon the app hands over (its bundle's AppIcon.icns) keeps the
    // window's colour around its rounded square: no dark box behind it.
    void handedOverIconIsDrawnOnTheWindow_data()
    {
        QTest::addColumn<QString>("palette");
        for (const char *palette : {"light", "dark"})
            QTest::newRow(palette) << QString::fromLatin1(palette);
    }
    void handedOverIconIsDrawnOnTheWindow()
    {
        QFETCH(QString, palette);
        // The icon comes from the built bundle, so this needs a finished build of the app and not
        // just its sources.
        const QImage icon = IconFile::load(BuildTree::bundle() + QStringLiteral("/Contents/Resources/AppIcon.icns"));
        QVERIFY(!icon.isNull());
        QVERIFY(icon.hasAlphaChannel());
        // The pixel near the corner must be fully transparent and the centre fully opaque. With
        // that settled on the file itself, a wrong colour further down is the window's doing and
        // not the icon's.
        QCOMPARE(qAlpha(icon.pixel(1, 1)), 0);
        QCOMPARE(qAlpha(icon.pixel(icon.width() / 2, icon.height() / 2)), 255);

        const RemoverText text(false);
        RemoverWindow window(text, QPixmap::fromImage(icon));
        window.setPalette(paletteFor(palette));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QImage grab = window.grab().toImage();
        const QLabel *iconLabel = nullptr;
        // The icon's label is recognised by having a pixmap, not by name or position.
        for (const QLabel *label : window.findChildren<QLabel *>()) {
            if (!label->pixmap().isNull())
                iconLabel = label;
        }
        QVERIFY(iconLabel);
        // The point is mapped from the label to the window and then scaled to the grab's physical
        // pixels. With the label at 20,24 and a ratio of 2, the point 1,1 becomes 21,25 and then
        // 42,50.
        const QPoint corner = iconLabel->mapTo(&window, QPoint(1, 1)) * grab.devicePixelRatio();
        const QColor background = RemoverLook::colors(RemoverLook::toneOf(paletteFor(palette))).paper;
        // name() gives the colour as #rrggbb without alpha, so the comparison is about the visible
        // colour alone.
        QCOMPARE(QColor(grab.pixel(corner)).name(), background.name());
        QVERIFY(grab.save(pictureDir() + QStringLiteral("/remover-icon-%1.png").arg(palette)));
    }

    // The window wears the app's look, not the desktop's stock one: the
    // app's paper behind it, the step bar filled in the app's accent, OK the
    // app's filled main button; in every palette of the desktop.
    void drawsTheAppsLook_data()
    {
        QTest::addColumn<QString>("palette");
        // The expected tone travels as an int and is cast back to Tone in the test. The rows cover
        // the four names that paletteFor is called with.
        QTest::addColumn<int>("tone");
        QTest::newRow("light") << QStringLiteral("light") << int(RemoverLook::Tone::light);
        QTest::newRow("dark") << QStringLiteral("dark") << int(RemoverLook::Tone::dark);
        QTest::newRow("contrast-light") << QStringLiteral("contrast-light") << int(RemoverLook::Tone::contrastLight);
        QTest::newRow("contrast-dark") << QStringLiteral("contrast-dark") << int(RemoverLook::Tone::contrastDark);
    }
    void drawsTheAppsLook()
    {
        QFETCH(QString, palette);
        QFETCH(int, tone);
        // The palette must first be recognised as the intended tone. Otherwise the pixels below
        // would be held against the colours of another tone.
        QCOMPARE(int(RemoverLook::toneOf(paletteFor(palette))), tone);
        const RemoverLook::Colors look = RemoverLook::colors(RemoverLook::Tone(tone));
        const RemoverText text(false);
        RemoverWindow window(text, RemoverWindow::ownIcon(96));
        window.setPalette(paletteFor(palette));
        ScriptProgress progress(text.complete());
        // The run has to be over before the picture is taken: it fills the bar, so its middle
        // shows the accent, and it enables OK, which the check on the button requires.
        progress.take(QStringLiteral("@@FERTIG ok"));
        window.showSteps(progress);
        window.showOutcome(text.headlineOk(), text.complete());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.freezeSpinners();
        const QImage grab = window.grab().toImage();
        // Reads the colour drawn at a point given in the widget's own coordinates, scaled by the
        // device pixel ratio because the grab is in physical pixels.
        const auto at = [&](const QWidget *w, QPoint p) {
            return QColor(grab.pixel(w->mapTo(&window, p) * grab.devicePixelRatio())).name();
        };
        QCOMPARE(at(&window, QPoint(3, 3)), look.paper.name());
        const auto *bar = window.findChild<QProgressBar *>();
        QVERIFY(bar);
        QCOMPARE(at(bar, QPoint(bar->width() / 2, bar->height() / 2)), look.accentSolid.name());
        const auto *ok = window.findChild<QPushButton *>();
        QVERIFY(ok && ok->isEnabled());
        // The sample lies six pixels in from the left edge at half height, so that it meets the
        // button's fill and not its caption.
        QCOMPARE(at(ok, QPoint(6, ok->height() / 2)), look.accentSolid.name());
        QVERIFY(ok->height() >= 34);
        QVERIFY(grab.save(pictureDir() + QStringLiteral("/remover-look-%1.png").arg(palette)));
    }

    // The remover's colours are the interface kit's own, tone by tone (the
    // kit's table, read from its source).
    void lookColoursAreTheKits()
    {
        QFile theme(qEnvironmentVariable("QUORVEL_SOURCE_DIR") + QStringLiteral("/ui-kit/Theme.cpp"));
        QVERIFY2(theme.open(QIODevice::ReadOnly), qPrintable(theme.fileName()));
        const QString source = QString::fromUtf8(theme.readAll());
        // {light, dark, hasHighContrast, highContrastLight, highContrastDark}, // name
        static const QRegularExpression entry(
            QStringLiteral("\\{0x([0-9A-F]{6}), 0x([0-9A-F]{6}), (true|false), (?:0x)?([0-9A-F]+), (?:0x)?([0-9A-F]+)\\}, // (\\w+)"));
        // The key is the name in the comment behind each table entry. The value keeps the captures
        // in order: light, dark, the high-contrast flag, contrast light, contrast dark. kitColour
        // relies on these positions 0 to 4.
        QHash<QString, QStringList> kit;
        for (auto it = entry.globalMatch(source); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            kit.insert(m.captured(6), {m.captured(1), m.captured(2), m.captured(3), m.captured(4), m.captured(5)});
        }
        // If the table's layout changes so that the pattern no longer matches, the test stops here
        // with a clear cause and not with a row of missing colours.
        QVERIFY(kit.size() > 20);
        const auto kitColour = [&](const QString &name, RemoverLook::Tone tone) {
            const QStringList e = kit.value(name);
            // An unknown name gives a null string, which equals no colour name, so a colour
            // missing from the kit fails the comparison.
            if (e.size() != 5)
                return QString();
            const bool dark = tone == RemoverLook::Tone::dark || tone == RemoverLook::Tone::contrastDark;
            const bool contrast = tone == RemoverLook::Tone::contrastLight || tone == RemoverLook::Tone::contrastDark;
            // The contrast values count only for an entry flagged "true"; otherwise a contrast
            // tone falls back to the plain value. For contrastDark that means index 4 with the
            // flag and index 1 without it.
            const QString hex = contrast && e.at(2) == QLatin1String("true") ? e.at(dark ? 4 : 3) : e.at(dark ? 1 : 0);
            // Padding and lower case bring the table's notation to that of QColor::name(): "0"
            // becomes "#000000" and "FFFFFF" becomes "#ffffff".
            return QStringLiteral("#") + hex.rightJustified(6, u'0').toLower();
        };
        for (RemoverLook::Tone tone : {RemoverLook::Tone::light, RemoverLook::Tone::dark, RemoverLook::Tone::contrastLight,
                                       RemoverLook::Tone::contrastDark}) {
            const RemoverLook::Colors c = RemoverLook::colors(tone);
            // The strings are lookup keys into the kit's table and must be spelled exactly as in
            // its comments.
            const QList<std::pair<const char *, QColor>> parts{
                {"paper", c.paper}, {"ink", c.ink}, {"secondaryText", c.secondaryText}, {"accentSolid", c.accentSolid},
                {"accentSolidHover", c.accentSolidHover}, {"neutralTint", c.neutralTint}, {"cardBorder", c.cardBorder}};
            for (const auto &[name, colour] : parts)
                QVERIFY2(colour.name() == kitColour(QLatin1String(name), tone),
                         qPrintable(QStringLiteral("%1 in tone %2: %3, the kit's %4")
                                        .arg(QLatin1String(name)).arg(int(tone)).arg(colour.name(), kitColour(QLatin1String(name), tone))));
        }
    }

    // The window opens in the middle of the screen's free area, and stays
    // there when a long end grows it.
    void windowIsCentred()
    {
        const RemoverText text(false);
        RemoverWindow window(text, RemoverWindow::ownIcon(96));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The available area leaves out panels and docks, and the window is measured with its
        // frame, so the centre is that of what the user sees.
        const QRect screen = window.screen()->availableGeometry();
        // Two pixels of distance, both axes added, leave room for rounding with odd sizes. One
        // pixel off on each axis passes, three on one axis do not.
        auto centred = [&] { return (window.frameGeometry().center() - screen.center()).manhattanLength() <= 2; };
        QVERIFY2(centred(), qPrintable(QStringLiteral("%1,%2 in %3x%4").arg(window.x()).arg(window.y())
                                           .arg(screen.width()).arg(screen.height())));
        // The result of save is not checked, so a platform that cannot grab the whole screen does
        // not fail the test for it.
        window.screen()->grabWindow(0).save(pictureDir() + QStringLiteral("/remover-on-screen.png"));
        ScriptProgress progress(text.complete());
        // Five warnings of 120 letters and an end of 300 letters, none with a space, make the
        // window grow after it has been shown.
        for (int step = 1; step <= 5; ++step)
            progress.take(QStringLiteral("@@WARNUNG %1 %2").arg(step).arg(QString(120, QLatin1Char('x'))));
        window.showSteps(progress);
        window.showOutcome(text.headlinePartial(), QString(300, QLatin1Char('y')));
        // The window's new size and position may arrive through the event loop, so the check is
        // repeated until it holds or times out. The screen area is the one read before the growth.
        QTRY_VERIFY(centred());
    }

    // The window cannot be closed by the window manager, only through OK.
    void closeIsRefused()
    {
        RemoverWindow window(RemoverText(false), RemoverWindow::ownIcon(48));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // close() returns false when the close event is refused. The visibility check after it
        // makes sure the window has not been hidden all the same.
        QVERIFY(!window.close());
        QVERIFY(window.isVisible());
        QVERIFY(window.windowFlags() & Qt::WindowStaysOnTopHint);
        // The title bar must not offer a close button that would then do nothing.
        QVERIFY(!(window.windowFlags() & Qt::WindowCloseButtonHint));
    }
};

// Creates the QApplication that widgets and fonts need before the first slot runs.
QTEST_MAIN(RemoverPicturesTest)
#include "tst_removerpictures.moc"
