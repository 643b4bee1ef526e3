#pragma once

#include <QObject>
#include <QQuickAsyncImageProvider>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// Hands AppIconCache's icons to Image items: "image://quorvelappicon/…"
// addresses (made by AppIcons.source) are answered on a worker thread, so no
// frame waits for a decode.
class AppIconProvider : public QQuickAsyncImageProvider
{
public:
    static constexpr const char *name = "quorvelappicon";

    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override;

    // The address of the icon of `path` (any characters), coloured or grey.
    static QString source(const QString &path, bool grey);
    // The path and greyness an address id stands for; false for a foreign id.
    static bool parse(const QString &id, QString *path, bool *grey);
    // Adds the provider to the engine unless it has one.
    static void install(QQmlEngine *engine);
};

// QML face: AppIcons.source(path, grey). Made once per engine, which puts the
// provider on that engine, so every engine that shows an AppIcon has it.
class AppIcons : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static AppIcons *create(QQmlEngine *engine, QJSEngine *);
    Q_INVOKABLE QString source(const QString &path, bool grey = false) const
    {
        return AppIconProvider::source(path, grey);
    }

private:
    AppIcons() = default;
};
