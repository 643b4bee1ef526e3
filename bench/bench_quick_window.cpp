// The floor of the start-up benchmark: a bare Qt Quick window of the main
// window's size, with one line of text, on the scene graph Quorvel uses.

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QQmlApplicationEngine engine;
    engine.loadData("import QtQuick\n"
                    "Window {\n"
                    "    width: 1240; height: 800; visible: true; color: \"#f2efe8\"\n"
                    "    Text { anchors.centerIn: parent; text: \"Quorvel\"; font.pixelSize: 24 }\n"
                    "}\n");
    if (engine.rootObjects().isEmpty())
        return 1;
    return app.exec();
}
