// Windows made once by the shell: an asynchronous Loader in them makes its
// item only after the window's first frame (never inside it), in slices
// between frames; a window hidden before it drew does not keep it waiting.
#include "WindowOnce.h"

#include <QFile>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A window with an asynchronous Loader of many rows, and one made at once.
const char kWindow[] = R"(import QtQuick
Window {
    width: 320; height: 240
    property alias later: later
    property alias atOnce: atOnce
    Loader {
        id: later
        asynchronous: true
        sourceComponent: Column {
            Repeater { model: 200; Text { text: "Zeile " + index } }
        }
    }
    Loader { id: atOnce; sourceComponent: Rectangle { width: 10; height: 10 } }
}
)";

class TestWindowOnce : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QUrl m_source;

    QQuickItem *loader(QQuickWindow *window, const char *name)
    {
        return window->property(name).value<QQuickItem *>();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QFile file(m_dir.filePath(QStringLiteral("Probe.qml")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kWindow);
        file.close();
        m_source = QUrl::fromLocalFile(file.fileName());
    }

    void asynchronousLoadersWaitForTheFirstFrame()
    {
        QQmlEngine engine;
        QPointer<QQuickWindow> slot;
        QQuickWindow *window = WindowOnce::make(slot, engine, m_source);
        QVERIFY(window);
        QQuickItem *later = loader(window, "later");
        QQuickItem *atOnce = loader(window, "atOnce");
        QVERIFY(later && atOnce);
        QVERIFY(atOnce->property("item").value<QObject *>());

        // Nothing of it is made while the window has not drawn, however
        // long the event loop runs.
        QCoreApplication::processEvents();
        QTest::qWait(50);
        QVERIFY(!later->property("item").value<QObject *>());

        QSignalSpy frames(window, &QQuickWindow::frameSwapped);
        window->show();
        QTRY_VERIFY(frames.count() > 0);
        QTRY_VERIFY_WITH_TIMEOUT(later->property("item").value<QObject *>(), 30000);
        auto *rows = later->property("item").value<QQuickItem *>();
        QTRY_COMPARE(rows->childItems().size(), 201); // the rows and the Repeater
        delete window;
    }

    void aWindowHiddenBeforeItDrewReleasesThem()
    {
        QQmlEngine engine;
        QPointer<QQuickWindow> slot;
        QQuickWindow *window = WindowOnce::make(slot, engine, m_source, {}, WindowOnce::Closed::keep);
        QVERIFY(window);
        QQuickItem *later = loader(window, "later");
        window->show();
        window->hide();
        QTRY_VERIFY_WITH_TIMEOUT(later->property("item").value<QObject *>(), 30000);
        delete window;
    }

    void theEngineFallsBackWhenTheWindowGoes()
    {
        QQmlEngine engine;
        QPointer<QQuickWindow> slot;
        QQuickWindow *window = WindowOnce::make(slot, engine, m_source);
        QVERIFY(window && engine.incubationController());
        delete window;
        QVERIFY(!engine.incubationController());
        // The next window gets a controller of its own.
        QVERIFY(WindowOnce::make(slot, engine, m_source));
        QVERIFY(engine.incubationController());
        delete slot.data();
    }
};

} // namespace

QTEST_MAIN(TestWindowOnce)
#include "tst_windowonce.moc"
