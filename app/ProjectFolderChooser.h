#pragma once

#include "FolderChooser.h"

#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QQuickWindow>

#include <memory>

// The project tool's folder chooser on Linux: the desktop portal's file
// chooser (org.freedesktop.portal.FileChooser, folders only) when the
// session offers one, else a window of the app with Qt Quick's FolderDialog.
// A cancelled or closed chooser answers with nothing. One choice at a time;
// a second request while one is open answers nothing. Main thread only.
class ProjectFolderChooser : public QObject, public FolderChooser
{
    Q_OBJECT

public:
    explicit ProjectFolderChooser(QObject *parent = nullptr);
    ~ProjectFolderChooser() override;

    QFuture<std::optional<QString>> choose(const Request &request) override;

    // The dialog window while it is open (the fallback without a portal).
    QQuickWindow *dialogWindow() const { return m_window; }
    // Whether the desktop portal is asked first (default); tests of the
    // app's own dialog switch it off.
    void setUsesDesktopPortal(bool uses) { m_usesPortal = uses; }

private slots:
    void portalResponse(uint response, const QVariantMap &results);

private:
    bool viaPortal(const Request &request);
    void viaDialog(const Request &request);
    void answer(const std::optional<QString> &folder);
    void forgetPortalRequest();

    std::shared_ptr<QPromise<std::optional<QString>>> m_promise;
    QPointer<QQuickWindow> m_window;
    QString m_requestPath;
    int m_requests = 0;
    bool m_usesPortal = true;
};
