// Draws the application's icon (the same item the windows show) and packs it
// as the bundle's AppIcon.icns: the 'icns' container of big-endian lengths
// around PNG entries of 128, 256, 512 and 1024 pixels.
#include "Theme.h"

#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQuickWindow>
#include <QBuffer>
#include <QCoreApplication>
#include <QtEndian>

#include <cstdio>

namespace {

// Most significant byte first on any host: 264 becomes the bytes 00 00 01 08.
QByteArray bigEndian32(quint32 v)
{
    QByteArray out(4, '\0');
    qToBigEndian(v, out.data());
    return out;
}

// Needs the application object to exist, and gives a null image when the QML does not load or the
// grab is refused; main() tests for that. The engine is declared before the window, so the window
// is destroyed first.
QImage drawn(int pixels)
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport QtQuick.Window\nimport Quorvel.Screens\n"
                      "Window { width: " + QByteArray::number(pixels) + "; height: width; color: \"transparent\"\n"
                      "  QuorvelIcon { size: parent.width * 0.8; anchors.centerIn: parent } }\n",
                      QUrl(QStringLiteral("qrc:/icon.qml")));
    std::unique_ptr<QObject> made(component.create());
    auto *window = qobject_cast<QQuickWindow *>(made.get());
    if (!window) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return {};
    }
    // grabToImage() is refused for an item whose window is not visible, so the window is shown and
    // exposed first. No event loop runs here, so both waits process events themselves.
    window->show();
    while (!window->isExposed())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // The item's own grab keeps its transparent corners; a grab of the
    // window has none and would set the icon on a black square.
    const QSharedPointer<QQuickItemGrabResult> grab = window->contentItem()->grabToImage(QSize(pixels, pixels));
    if (!grab)
        return {};
    bool ready = false;
    QObject::connect(grab.data(), &QQuickItemGrabResult::ready, [&ready] { ready = true; });
    while (!ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return grab->image().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

int main(int argc, char *argv[])
{
    // Read while QGuiApplication is constructed, so it has to be set before; no display is needed
    // then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: render_app_icon <AppIcon.icns>\n");
        return 2;
    }
    Theme::shared().pinAppearance(Theme::Appearance::light);
    const QImage master = drawn(1024);
    if (master.isNull() || master.width() != 1024)
        return 1;

    QByteArray entries;
    // An entry's length counts its own 8-byte header: a PNG of 5000 bytes is entered as 5008. The
    // smaller images are scaled from the 1024 master directly, so losses do not add up from one
    // size to the next.
    for (const auto &[type, pixels] : {std::pair{"ic07", 128}, {"ic08", 256}, {"ic09", 512}, {"ic10", 1024}}) {
        const QImage image = pixels == master.width()
            ? master
            : master.scaled(pixels, pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG"))
            return 1;
        entries += QByteArray(type) + bigEndian32(quint32(8 + png.size())) + png;
    }
    QFile out(QString::fromLocal8Bit(argv[1]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    // The outer length counts the file's own header too: entries of 20000 bytes give 20008.
    out.write("icns" + bigEndian32(quint32(8 + entries.size())) + entries);
    return out.error() == QFile::NoError ? 0 : 1;
}
