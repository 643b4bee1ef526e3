#pragma once

// The cleanup screen in a window of its own over a model fixture's centre:
// Full Disk Access answered, the workspace recorded, and everything put back
// when it goes. A test switches its categories on, sets its findings in
// `work`, starts the centre and opens the window.

#include "cleanup/CleanupCenterTestSupport.h"
#include "CleanupViewModel.h"
#include "FullDiskAccess.h"
#include "Workspace.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>

#include <memory>

struct CleanupViewWindow : ModelFixture
{
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
    RecordingWorkspace workspace;

    explicit CleanupViewWindow(bool granted = true)
    {
        FullDiskAccess::setOpenCheckForTesting([granted](const QString &) { return granted; });
        Workspace::setCurrent(&workspace);
    }
    ~CleanupViewWindow()
    {
        window.reset();
        CleanupViewModel::useCenter(nullptr);
        Workspace::setCurrent(nullptr);
        FullDiskAccess::setOpenCheckForTesting({});
    }
    CleanupViewWindow(const CleanupViewWindow &) = delete;
    CleanupViewWindow &operator=(const CleanupViewWindow &) = delete;

    // The centre over `work` as it is now, as the screen's model's.
    void startCenter()
    {
        center = std::make_unique<CleanupCenter>(work.services(), clock);
        CleanupViewModel::useCenter(center.get());
    }

    // The screen at `width`×`height`, shown and exposed; `url` names the
    // window's document in messages.
    bool open(const char *url, int width, int height)
    {
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport QtQuick.Controls\nimport Quorvel.Screens.Cleanup\n"
                          "ApplicationWindow { color: 'transparent'; CleanupView { anchors.fill: parent } }",
                          QUrl(QString::fromLatin1(url)));
        window.reset(qobject_cast<QQuickWindow *>(component.create()));
        if (!window) {
            qWarning() << component.errorString();
            return false;
        }
        window->resize(width, height);
        window->show();
        return QTest::qWaitForWindowExposed(window.get());
    }
};
