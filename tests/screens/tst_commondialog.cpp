// The one dialog of the screens: what a view model's slot holds shows modal
// with its title, the message as plain text; Return takes the first button,
// Escape cancels; a replaced question counts as cancelled and an answer may
// ask again. And the select-all box in its count form.
#include "DialogRequest.h"
#include "Kit.h"
#include "ui-kit/KitTestSupport.h"
#include "ui-kit/LayoutChecks.h"

#include <QDir>
#include <QTranslator>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace tst_commondialog {

// Depth-first over the visual tree: the item itself is tested before its children, so the
// outermost match wins. It follows childItems() and not QObject children, as items made by a
// delegate or drawn in a popup need not be QObject descendants of the item that shows them.
// Nothing found gives null, which buttons() uses as its end mark.
QQuickItem *findNamed(QQuickItem *item, const QString &name)
{
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = findNamed(child, name))
            return found;
    return nullptr;
}

// A window with the screen's ConfirmDialog over the slot.
struct DialogScene
{
    // Members go in reverse order of declaration, so root is destroyed before the window it is
    // drawn in and the engine that made it. Keep the engine first.
    QQmlEngine engine;
    QQuickWindow window;
    QScopedPointer<QObject> root;
    DialogSlot slot;

    // Call this once and check its result before the other helpers: dialog() goes through root
    // without a null check, and box(), isShown() and buttons() have nothing to read until the item
    // is in the window.
    bool load(QSize size = {640, 420})
    {
        QQmlComponent component(&engine);
        // An id cannot be reached from C++, so the alias makes the dialog a property of the root
        // item, which dialog() reads. %1 and %2 take the size, by default 640 and 420.
        component.setData(QStringLiteral("import QtQuick\nimport Quorvel.Screens\n"
                                         "Item { width: %1; height: %2\n property alias dialog: d\n ConfirmDialog { id: d } }\n")
                              .arg(size.width())
                              .arg(size.height())
                              .toUtf8(),
                          QUrl());
        root.reset(component.create());
        // create() returns null when the QML has errors. The caller sees just false, so the reason
        // has to be printed here.
        if (!root) {
            qWarning() << component.errorString();
            return false;
        }
        auto *item = qobject_cast<QQuickItem *>(root.data());
        window.resize(size);
        // This sets the visual parent only. The item still belongs to root, not to the window.
        item->setParentItem(window.contentItem());
        dialog()->setProperty("slot", QVariant::fromValue(&slot));
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }
    QObject *dialog() const { return root->property("dialog").value<QObject *>(); }
    // The drawn dialog: the item that holds its content.
    QQuickItem *box() const { return dialog()->property("contentItem").value<QQuickItem *>()->parentItem(); }
    // Collects dialogButton0, dialogButton1 and so on, so position i in the result is the button
    // with index i in the request. The search starts at the window's content item because the
    // dialog need not be drawn inside the root item.
    QList<QQuickItem *> buttons() const
    {
        QList<QQuickItem *> out;
        // There is no upper bound: the first index without an item ends the loop. A gap in the
        // numbering would hide the buttons after it.
        for (int i = 0;; ++i) {
            QQuickItem *b = findNamed(window.contentItem(), QStringLiteral("dialogButton%1").arg(i));
            if (!b)
                return out;
            out << b;
        }
    }
    // Tests poll this with QTRY_VERIFY after they change the slot or send a key, since the dialog
    // may need the event loop to follow.
    bool isShown() const { return dialog()->property("opened").toBool(); }
    // Each visible text is followed by its textFormat number in brackets. Qt::PlainText is 0, so
    // finding "Zweite [0]" proves both the words and that they are not read as markup.
    QStringList texts() const
    {
        QStringList out;
        collect(window.contentItem(), out);
        return out;
    }
    static void collect(QQuickItem *item, QStringList &out)
    {
        // The item is matched by class name, as QQuickText is no public C++ class. isVisible()
        // also takes hidden ancestors into account, so the texts of a hidden branch stay out
        // although the walk still enters it.
        if (item->inherits("QQuickText") && item->isVisible())
            out << item->property("text").toString() + QStringLiteral(" [%1]").arg(item->property("textFormat").toInt());
        for (QQuickItem *child : item->childItems())
            collect(child, out);
    }
};

} // namespace tst_commondialog

using namespace tst_commondialog;

// The tests share no dialog state. Each builds its own scene, slot or engine, so one can be run
// alone or moved without touching the others.
class TestCommonDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QuorvelLook::apply(); }

    void returnChoosesTheFirstButton_data()
    {
        // The last two columns are the expected numbers of calls to the two callbacks; in each row
        // one of them is 1 and the other 0.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("confirmed");
        QTest::addColumn<int>("cancelled");
        QTest::newRow("return") << int(Qt::Key_Return) << 1 << 0;
        // Qt gives the keypad's Enter a key code of its own, so a dialog that handles only
        // Key_Return would pass the row above and fail here.
        QTest::newRow("enter") << int(Qt::Key_Enter) << 1 << 0;
        QTest::newRow("escape") << int(Qt::Key_Escape) << 0 << 1;
    }
    void returnChoosesTheFirstButton()
    {
        QFETCH(int, key);
        QFETCH(int, confirmed);
        QFETCH(int, cancelled);
        // Stands before the scene so that warnings from loading the QML are collected too, not
        // just those from the dialog in use.
        KitTestSupport::WarningCollector warnings;
        DialogScene scene;
        QVERIFY(scene.load());
        // Counters instead of flags, so that a callback run twice is noticed.
        int yes = 0, no = 0;
        // Just one button is handed in; confirm() adds the cancel button itself, which the check
        // for "Abbrechen" below relies on. The closing 0 marks button 0 as the destructive one,
        // and Return must choose it all the same.
        scene.slot.confirm({QStringLiteral("„a\nb\u202Egnp.exe“ wirklich löschen?"),
                            QStringLiteral("<b>x</b>\n<img src=\"file:///etc/passwd\">\u202Etxt.exe\x1b[2J"),
                            {QStringLiteral("Löschen")}, -1, 0},
                           [&] { ++yes; }, [&] { ++no; });
        QTRY_VERIFY(scene.isShown());
        // Title and message shown, the message exactly as given.
        const QStringList texts = scene.texts();
        // Line breaks stay in the message only; marks that turn the text
        // direction and other control characters show as escapes.
        QVERIFY2(texts.contains(QStringLiteral("„a\\nb\\u202Egnp.exe“ wirklich löschen? [0]")), qPrintable(texts.join('\n')));
        QVERIFY2(texts.contains(QStringLiteral("<b>x</b>\n<img src=\"file:///etc/passwd\">\\u202Etxt.exe\\x1B[2J [0]")),
                 qPrintable(texts.join('\n')));
        QVERIFY(texts.contains(QStringLiteral("Abbrechen [0]")));
        // The key goes to the window and not to a button, so the row also depends on the open
        // dialog having the keyboard focus.
        QTest::keyClick(&scene.window, Qt::Key(key));
        QTRY_VERIFY(!scene.isShown());
        QCOMPARE(yes, confirmed);
        QCOMPARE(no, cancelled);
        QVERIFY(!scene.slot.isOpen());
        QVERIFY2(warnings.messages().isEmpty(), qPrintable(warnings.messages().join('\n')));
    }

    // Every dialog of the screens with its buttons, in German and in English
    // (the texts looked up as the screens look them up): each button lies
    // inside the dialog with its whole label, side by side when they fit,
    // else one under the other, the default on top; the last one still
    // answers a click. The window is the compact main window's.
    void buttonsStayInsideTheDialog_data()
    {
        // The buttons are given as German source texts, which serve as translation keys in the
        // test. A destructive value of -1 means that no button is marked.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("context");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<int>("destructive");
        struct Dialog
        {
            const char *name;
            const char *context;
            QStringList buttons;
            int destructive;
        };
        // The context has to be the one under which the label is translated. translate() returns
        // the source text when it finds no entry, so a wrong context would quietly measure the
        // German label in an English row.
        const QList<Dialog> dialogs{
            {"install", "UpdatesTexts", {"Jetzt aktualisieren", "Abbrechen"}, -1},
            {"install without checks", "UpdatesTexts", {"Auf eigene Verantwortung installieren", "Abbrechen"}, 0},
            {"restore previous", "RecentUpdateRow", {"Vorherige Version zurücklegen", "Abbrechen"}, -1},
            {"trash downloads", "RecentUpdateRow", {"In den Papierkorb legen", "Abbrechen"}, -1},
            {"relaunch for language", "SettingsPageModel", {"Jetzt neu starten", "Später"}, -1},
            {"reset statistics", "SettingsPageModel", {"Zurücksetzen", "Abbrechen"}, 0},
            {"clean", "CleanupViewModel", {"Bereinigen", "Abbrechen"}, -1},
            {"maintenance", "MaintenanceViewModel", {"Alle ausführen", "Abbrechen"}, -1},
            {"uninstall", "AppDetailTexts", {"In den Papierkorb legen", "Abbrechen"}, -1},
            {"uninstall for good", "AppDetailTexts", {"Endgültig löschen", "Abbrechen"}, -1},
            {"quit first", "AppDetailTexts", {"Beenden und fortfahren", "Abbrechen"}, -1},
            {"alert", "DialogRequest", {"OK"}, -1},
        };
        // Twelve dialogs in two languages give 24 rows, with tags such as "quit first de". The tag
        // later names the saved picture, so it has to stay unique.
        for (const char *language : {"de", "en"}) {
            for (const Dialog &d : dialogs)
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(d.name), QLatin1String(language))))
                    << QString::fromLatin1(language) << QString::fromLatin1(d.context) << d.buttons << d.destructive;
        }
    }
    void buttonsStayInsideTheDialog()
    {
        QFETCH(QString, language);
        QFETCH(QString, context);
        QFETCH(QStringList, buttons);
        QFETCH(int, destructive);
        QTranslator english;
        if (language == QLatin1String("en")) {
            QVERIFY(english.load(QStringLiteral(":/i18n/quorvel_en.qm")));
            QCoreApplication::installTranslator(&english);
        }
        // A failing check returns early from the test, so the removal hangs on a guard; otherwise
        // the English texts would leak into later rows. For German rows nothing was installed and
        // the removal does nothing. The guard is declared after the translator and therefore runs
        // before it is destroyed.
        auto undo = qScopeGuard([&] { QCoreApplication::removeTranslator(&english); });
        QStringList shown;
        for (const QString &b : buttons)
            shown << QCoreApplication::translate(context.toLatin1().constData(), b.toUtf8().constData());
        KitTestSupport::WarningCollector warnings;
        DialogScene scene;
        QVERIFY(scene.load(QSize(980, 620)));
        QList<int> answers;
        // ask() reports the index of the chosen button to a single callback, whereas confirm()
        // splits the answer into two.
        scene.slot.ask({QStringLiteral("„Adobe Creative Cloud Cleaner Tool“ ohne Prüfung installieren?"),
                        QStringLiteral("Grund: Die Signatur passt nicht zum Entwickler.\n\nDu installierst auf eigene "
                                       "Verantwortung."),
                        shown, -1, destructive},
                       [&](int i) { answers << i; });
        QTRY_VERIFY(scene.isShown());
        // The counts must agree before the loop below, which uses one index for both drawn and
        // shown.
        QTRY_COMPARE(scene.buttons().size(), shown.size());
        // Positions taken while the dialog is still moving or scaling would be wrong, and so would
        // the picture.
        QTest::qWait(300); // the dialog's entrance settles
        // One picture for each row, with blanks in the tag turned to hyphens: "install de" becomes
        // dialog-install-de.png. A picture that cannot be saved fails the row.
        QVERIFY(scene.window.grabWindow().save(QDir(KitTestSupport::renderDir())
                                                   .filePath(QStringLiteral("dialog-%1.png")
                                                                 .arg(QString::fromLatin1(QTest::currentDataTag())
                                                                          .replace(QLatin1Char(' '), QLatin1Char('-'))))));
        // Box and buttons are both measured in scene coordinates, so their rectangles can be
        // compared directly although their parents differ.
        const QRectF box = LayoutChecks::sceneRect(scene.box());
        const QList<QQuickItem *> drawn = scene.buttons();
        for (int i = 0; i < drawn.size(); ++i) {
            QCOMPARE(drawn[i]->property("text").toString(), shown[i]);
            QVERIFY2(LayoutChecks::inside(LayoutChecks::sceneRect(drawn[i]), box),
                     qPrintable(QStringLiteral("%1 at %2..%3, the dialog %4..%5")
                                    .arg(shown[i])
                                    .arg(LayoutChecks::sceneRect(drawn[i]).left())
                                    .arg(LayoutChecks::sceneRect(drawn[i]).right())
                                    .arg(box.left())
                                    .arg(box.right())));
        }
        // Side by side the default is rightmost; stacked it is on top.
        if (drawn.size() == 2) {
            const QRectF first = LayoutChecks::sceneRect(drawn[0]);
            const QRectF second = LayoutChecks::sceneRect(drawn[1]);
            // Equal top edges mean one row, anything else a stack. The comparisons below are
            // strict, so buttons that touch or overlap fail: side by side, a second button ending
            // at 500 needs the first to start beyond 500.
            const bool sideBySide = qFuzzyCompare(first.top(), second.top());
            QVERIFY(sideBySide ? second.right() < first.left() : first.bottom() < second.top());
        }
        const QStringList problems = LayoutChecks::problems(scene.window.contentItem());
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        QVERIFY2(warnings.messages().isEmpty(), qPrintable(warnings.messages().join(QLatin1Char('\n'))));
        QQuickItem *last = drawn.last();
        // The centre is mapped to the window and rounded, as mouseClick() takes whole window
        // coordinates. This shows that the button receives clicks where it is drawn.
        QTest::mouseClick(&scene.window, Qt::LeftButton, {},
                          last->mapToScene(QPointF(last->width() / 2, last->height() / 2)).toPoint());
        // Exactly one answer is expected, the last index: 1 for two buttons, 0 for the alert,
        // whose only button is both first and last.
        QTRY_COMPARE(answers, QList<int>{int(drawn.size()) - 1});
    }

    // An empty message still shows the title, and an alert has one button
    // that both keys answer.
    void alertShowsItsTitle()
    {
        DialogScene scene;
        QVERIFY(scene.load());
        scene.slot.alert(QStringLiteral("Nicht möglich"), QString());
        QTRY_VERIFY(scene.isShown());
        QVERIFY(scene.texts().contains(QStringLiteral("Nicht möglich [0]")));
        // The alert offers no separate cancel button, yet Escape has to close it and empty the
        // slot.
        QTest::keyClick(&scene.window, Qt::Key_Escape);
        QTRY_VERIFY(!scene.isShown());
        QVERIFY(!scene.slot.isOpen());
    }

    // A new question replaces the open one, which counts as cancelled; the
    // dialog then shows the new one.
    void replacedRequestCountsAsCancelled()
    {
        DialogScene scene;
        QVERIFY(scene.load());
        // A log instead of counters, because the order of the callbacks matters here as well as
        // their number.
        QStringList log;
        scene.slot.confirm({QStringLiteral("Erste"), {}, {QStringLiteral("Ja")}}, [&] { log << "erste ja"; },
                           [&] { log << "erste abgebrochen"; });
        QTRY_VERIFY(scene.isShown());
        scene.slot.confirm({QStringLiteral("Zweite"), {}, {QStringLiteral("Ja")}}, [&] { log << "zweite ja"; },
                           [&] { log << "zweite abgebrochen"; });
        // Checked without polling: the first question's cancel callback must have run by the time
        // the second confirm() returns.
        QCOMPARE(log, QStringList{"erste abgebrochen"});
        QTRY_VERIFY(scene.texts().contains(QStringLiteral("Zweite [0]")));
        QVERIFY(!scene.texts().contains(QStringLiteral("Erste [0]")));
        QVERIFY(scene.isShown());
        QTest::keyClick(&scene.window, Qt::Key_Return);
        // The list stands in parentheses because the preprocessor would otherwise split the
        // macro's arguments at its comma. The unchanged first entry shows that the replaced
        // question is not answered a second time.
        QTRY_COMPARE(log, (QStringList{"erste abgebrochen", "zweite ja"}));
        QTRY_VERIFY(!scene.isShown());
    }

    // The slot is empty when the answer runs, so the answer can ask again
    // (a confirmation whose facts changed meanwhile asks anew).
    void anAnswerMayAskAgain()
    {
        DialogScene scene;
        QVERIFY(scene.load());
        int asked = 0, done = 0;
        // A std::function, since the lambda has to call itself by name. It is captured by
        // reference and must therefore outlive the last answer.
        std::function<void()> ask = [&] {
            ++asked;
            scene.slot.confirm({QStringLiteral("Frage %1").arg(asked), {}, {QStringLiteral("Weiter")}}, [&] {
                // The first answer finds asked at 1 and asks again, the second finds 2 and only
                // counts done. The dialog's title carries the same number.
                if (asked < 2)
                    ask();
                else
                    ++done;
            });
        };
        ask();
        QTRY_VERIFY(scene.isShown());
        QTest::keyClick(&scene.window, Qt::Key_Return);
        QTRY_VERIFY(scene.texts().contains(QStringLiteral("Frage 2 [0]")));
        // The second question was put from within the first one's callback. If the slot were
        // emptied after the callback instead of before, it would be lost here.
        QVERIFY(scene.slot.isOpen());
        QTRY_VERIFY(scene.isShown());
        QTest::keyClick(&scene.window, Qt::Key_Return);
        QTRY_COMPARE(done, 1);
        QTRY_VERIFY(!scene.isShown());
        QCOMPARE(asked, 2);
    }

    // Answering in code (as tests of view models do) works without a window,
    // and only the first answer counts.
    void onlyTheFirstAnswerCounts()
    {
        DialogSlot slot;
        QList<int> answers;
        slot.ask({QStringLiteral("Wohin?"), {}, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("Abbrechen")}},
                 [&](int i) { answers << i; });
        QPointer<DialogRequest> request = slot.request();
        QVERIFY(request);
        // No cancel index was given, so the last of the three buttons takes that part.
        QCOMPARE(request->cancelIndex(), 2);
        // The first call settles the request with 1. The two after it go to the same object, which
        // therefore has to survive its own answer and ignore them.
        request->choose(1);
        request->choose(0);
        request->cancel();
        QCOMPARE(answers, QList<int>{1});
        QVERIFY(!slot.isOpen());
        slot.ask({QStringLiteral("Wohin?"), {}, {QStringLiteral("A"), QStringLiteral("Abbrechen")}}, [&](int i) { answers << i; });
        // With two buttons the cancel index is 1, and the callback receives that and not the 7.
        // The expected list is thus the 1 from the question before plus this 1.
        slot.request()->choose(7); // out of range: cancel
        QCOMPARE(answers, (QList<int>{1, 1}));
    }

    // The count form: off, mixed and on from two numbers; a click asks once.
    void selectAllCountForm()
    {
        KitTestSupport::WarningCollector warnings;
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Quorvel.Kit\n"
                          "SelectAllCheckbox { x: 10; y: 10; text: \"Alle\"; totalCount: 3; selectedCount: 1 }\n",
                          QUrl());
        QScopedPointer<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *box = qobject_cast<QQuickItem *>(root.data());
        QQuickWindow window;
        window.resize(200, 60);
        box->setParentItem(window.contentItem());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // setAll is declared in QML and has no C++ member pointer, so the spy needs the string
        // form of the signal.
        QSignalSpy requests(box, SIGNAL(setAll(bool)));

        // 8 from the left edge of an item placed at x 10, so the click lands at x 18 in the
        // window, near the item's start.
        const QPoint centre = box->mapToScene(QPointF(8, box->height() / 2)).toPoint();
        struct Step { int selected; int total; int state; bool enabled; bool asks; };
        // One of three is mixed and a click asks for all; three of three asks for none; zero of
        // three asks for all. Zero of zero is unchecked and disabled. More selected than there
        // are, 5 of 3, counts as all.
        const Step steps[] = {{1, 3, Qt::PartiallyChecked, true, true}, {3, 3, Qt::Checked, true, false},
                              {0, 3, Qt::Unchecked, true, true}, {0, 0, Qt::Unchecked, false, false},
                              {5, 3, Qt::Checked, true, false}};
        for (const Step &s : steps) {
            box->setProperty("totalCount", s.total);
            box->setProperty("selectedCount", s.selected);
            QCOMPARE(box->property("checkState").toInt(), s.state);
            QCOMPARE(box->isEnabled(), s.enabled);
            // Drops the signals of earlier steps, so the count below belongs to this click alone.
            requests.clear();
            QTest::mouseClick(&window, Qt::LeftButton, {}, centre);
            // A disabled box must not ask at all, so the value in asks has no meaning for this
            // step.
            if (!s.enabled) {
                QCOMPARE(requests.count(), 0);
                continue;
            }
            QCOMPARE(requests.count(), 1);
            QCOMPARE(requests.first().first().toBool(), s.asks);
            // The box shows what it is given, not a state of its own.
            QCOMPARE(box->property("checkState").toInt(), s.state);
        }
        // The list form still works beside it.
        box->setProperty("totalCount", -1);
        // With totalCount at -1 the box goes by the states list, and two true entries make it
        // checked. selectedCount still holds the 5 of the last step and must not matter.
        box->setProperty("states", QVariantList{true, true});
        QCOMPARE(box->property("checkState").toInt(), int(Qt::Checked));
        QVERIFY2(warnings.messages().isEmpty(), qPrintable(warnings.messages().join('\n')));
    }
};

// The Q_OBJECT class is defined in a .cpp file, so its generated moc code has to be included after
// it.
QTEST_MAIN(TestCommonDialog)
#include "tst_commondialog.moc"
