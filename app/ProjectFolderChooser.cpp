/*
 * Asks for one project folder and delivers it through a future, first over the desktop portal on
 * the session bus, otherwise with a QML window. choose() opens a promise, viaPortal() or
 * viaDialog() puts the question, and portalResponse() or the hiding of the window ends in
 * answer(), which settles the promise. m_promise doubles as the mark that a question is open, and
 * m_requestPath holds the path whose Response signal is listened for. If the portal call fails
 * after it was sent, the same request moves on to the dialog.
 */
#include "ProjectFolderChooser.h"

#include "KitAlert.h"
#include "Paths.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QUrl>

namespace {
const QString kPortal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");
} // namespace

ProjectFolderChooser::ProjectFolderChooser(QObject *parent) : QObject(parent) {}

ProjectFolderChooser::~ProjectFolderChooser()
{
    forgetPortalRequest();
    delete m_window;
    // A question still open here is settled with no folder, so whoever holds the future gets a
    // result.
    answer(std::nullopt);
}

QFuture<std::optional<QString>> ProjectFolderChooser::choose(const Request &request)
{
    // m_promise stays set until answer(), so a second call meanwhile gets a future already
    // finished with no folder, and the open question goes on untouched.
    if (m_promise)
        return QtFuture::makeReadyFuture(std::optional<QString>());
    m_promise = std::make_shared<QPromise<std::optional<QString>>>();
    m_promise->start();
    QFuture<std::optional<QString>> future = m_promise->future();
    // False means that nothing was sent to the portal; a call that fails later opens the dialog
    // from its watcher instead.
    if (!viaPortal(request))
        viaDialog(request);
    return future;
}

void ProjectFolderChooser::answer(const std::optional<QString> &folder)
{
    // Without an open question this does nothing, so the destructor can call it unconditionally.
    if (!m_promise)
        return;
    // Reset first: whoever continues on the answer may ask again at once.
    auto promise = std::move(m_promise);
    m_promise.reset();
    promise->addResult(folder);
    promise->finish();
}

// ---- the desktop portal -----------------------------------------------------

bool ProjectFolderChooser::viaPortal(const Request &request)
{
    if (!m_usesPortal)
        return false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(kPortal))
        return false;
    // The answer comes as a signal on a path the portal derives from our bus
    // name and this token; listening before asking loses no fast answer.
    const QString token = QStringLiteral("quorvel_projekt_%1").arg(++m_requests);
    // A bus name such as ":1.42" loses its colon and becomes "1_42"; with the first token the path
    // ends in "1_42/quorvel_projekt_1".
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    m_requestPath = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
    bus.connect(kPortal, m_requestPath, kRequest, QStringLiteral("Response"), this,
                SLOT(portalResponse(uint, QVariantMap)));

    QVariantMap options{{QStringLiteral("handle_token"), token},
                        {QStringLiteral("accept_label"), request.acceptLabel},
                        {QStringLiteral("modal"), true},
                        {QStringLiteral("multiple"), false},
                        {QStringLiteral("directory"), true}};
    // Without a last project it opens at this Mac's home (the demo's too),
    // not wherever the portal last was.
    const QString start = request.startFolder.isEmpty() ? Paths::home() : request.startFolder;
    // The portal takes this option as a byte array with a closing zero byte, not as a string.
    options.insert(QStringLiteral("current_folder"), QFile::encodeName(start) + '\0');
    QDBusMessage call = QDBusMessage::createMethodCall(kPortal, kPortalPath, QStringLiteral("org.freedesktop.portal.FileChooser"),
                                                      QStringLiteral("OpenFile"));
    // The empty first argument is the parent window's handle: none is given.
    call << QString() << (request.title.isEmpty() ? tr("Projektordner wählen") : request.title) << options;
    // The 30 seconds limit the wait for the portal's reply to the call, not the user's choice,
    // which comes later as the Response signal.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 30000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, request](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *w;
        if (!reply.isError()) {
            // An older portal answers on a path of its own choosing.
            const QString path = reply.value().path();
            // The Response may have settled the question before this reply is handled; without the
            // check on m_promise a finished request would be listened for again.
            if (!path.isEmpty() && path != m_requestPath && m_promise) {
                forgetPortalRequest();
                m_requestPath = path;
                QDBusConnection::sessionBus().connect(kPortal, m_requestPath, kRequest, QStringLiteral("Response"), this,
                                                      SLOT(portalResponse(uint, QVariantMap)));
            }
            return;
        }
        qInfo("Ordnerauswahl: Der Dateiauswahl-Dienst des Desktops antwortet nicht (%s).",
              qPrintable(reply.error().message()));
        // Ends the listening before the dialog opens, so a late Response cannot answer in its
        // place.
        forgetPortalRequest();
        if (m_promise)
            viaDialog(request);
    });
    return true;
}

void ProjectFolderChooser::portalResponse(uint response, const QVariantMap &results)
{
    forgetPortalRequest();
    std::optional<QString> folder;
    const QStringList uris = results.value(QStringLiteral("uris")).toStringList();
    // Response 0 means success. Another number, an empty list or a URI that is no local file
    // leaves the folder unset, which callers see as cancelled.
    if (response == 0 && !uris.isEmpty()) {
        const QUrl url(uris.first());
        if (url.isLocalFile())
            folder = QDir::cleanPath(url.toLocalFile());
    }
    answer(folder);
}

void ProjectFolderChooser::forgetPortalRequest()
{
    // An empty path means nothing is listened for, so a repeated call has no effect.
    if (m_requestPath.isEmpty())
        return;
    QDBusConnection::sessionBus().disconnect(kPortal, m_requestPath, kRequest, QStringLiteral("Response"), this,
                                             SLOT(portalResponse(uint, QVariantMap)));
    m_requestPath.clear();
}

// ---- the app's own dialog ---------------------------------------------------

void ProjectFolderChooser::viaDialog(const Request &request)
{
    QQmlComponent component(&KitAlert::engine(),
                            QUrl(QStringLiteral("qrc:/qt-project.org/imports/Quorvel/Shell/ProjectFolderWindow.qml")));
    const QString home = Paths::home();
    // A start folder that is empty, gone or not a directory gives way to the home folder.
    const QString start = request.startFolder.isEmpty() || !QFileInfo(request.startFolder).isDir() ? home
                                                                                                   : request.startFolder;
    QVariantMap properties{{QStringLiteral("acceptLabel"), request.acceptLabel},
                           {QStringLiteral("message"), request.message},
                           {QStringLiteral("startFolder"), QUrl::fromLocalFile(start)},
                           {QStringLiteral("homeFolder"), QUrl::fromLocalFile(home)}};
    // Left out when empty, so that the window keeps the title it sets itself.
    if (!request.title.isEmpty())
        properties.insert(QStringLiteral("title"), request.title);
    if (!request.picked.isEmpty())
        properties.insert(QStringLiteral("pickedFolder"), QUrl::fromLocalFile(request.picked));
    QObject *made = component.createWithInitialProperties(properties);
    // The cast is null when the component failed to load and also when its root is not a window;
    // in the second case the object still has to be deleted here.
    m_window = qobject_cast<QQuickWindow *>(made);
    if (!m_window) {
        qWarning("Ordnerauswahl: %s", qPrintable(component.errorString()));
        delete made;
        answer(std::nullopt);
        return;
    }
    // One answer per window, when it goes: the folder it chose, or nothing
    // when it was cancelled or closed.
    QQuickWindow *window = m_window;
    connect(window, &QWindow::visibleChanged, this, [this, window](bool visible) {
        if (visible)
            return;
        const QUrl folder = window->property("chosenFolder").toUrl();
        // Deleted later, because this runs inside a signal of the window itself.
        window->deleteLater();
        answer(folder.isLocalFile() ? std::optional<QString>(QDir::cleanPath(folder.toLocalFile())) : std::nullopt);
    });
    m_window->show();
    m_window->raise();
    m_window->requestActivate();
}

#include "moc_ProjectFolderChooser.cpp"
