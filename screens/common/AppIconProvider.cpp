#include "AppIconProvider.h"

#include "AppIconCache.h"

#include <QMutex>
#include <QMutexLocker>
#include <QQmlEngine>
#include <QQuickTextureFactory>
#include <QRunnable>
#include <QThreadPool>

#include <memory>

namespace {

constexpr int kDefaultPixels = 128;

// Two threads: a decode is short, and the rest of the app's background work
// must not queue behind a long list of icons.
QThreadPool &iconPool()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setObjectName(QStringLiteral("Quorvel icons"));
        p->setMaxThreadCount(2);
        return p;
    }();
    return *pool;
}

// The reader may drop a response (its item went away) while the worker
// still decodes: the worker hands its image over only while the response
// lives, under the lock its destructor takes too.
class AppIconResponse : public QQuickImageResponse
{
public:
    struct Link
    {
        QMutex lock;
        AppIconResponse *response = nullptr;
    };

    AppIconResponse()
        : m_link(std::make_shared<Link>())
    {
        m_link->response = this;
    }
    ~AppIconResponse() override
    {
        QMutexLocker lock(&m_link->lock);
        m_link->response = nullptr;
    }
    std::shared_ptr<Link> link() const { return m_link; }

    // The image reader connects to finished() only once the response is
    // returned to it: a decode done before that, told at once from the
    // worker, was lost and its icon stayed loading for good. Told on the
    // response's own thread, it comes after the reader has connected.
    static void deliver(const std::shared_ptr<Link> &link, const QImage &image)
    {
        QMutexLocker lock(&link->lock);
        if (AppIconResponse *r = link->response) {
            r->m_image = image;
            QMetaObject::invokeMethod(r, [r] { emit r->finished(); }, Qt::QueuedConnection);
        }
    }
    QQuickTextureFactory *textureFactory() const override
    {
        return QQuickTextureFactory::textureFactoryForImage(m_image);
    }

private:
    std::shared_ptr<Link> m_link;
    QImage m_image;
};

} // namespace

QQuickImageResponse *AppIconProvider::requestImageResponse(const QString &id, const QSize &requestedSize)
{
    auto *response = new AppIconResponse;
    QString path;
    bool grey = false;
    const bool known = parse(id, &path, &grey);
    const int pixels = requestedSize.isValid() && !requestedSize.isEmpty()
        ? std::max(requestedSize.width(), requestedSize.height())
        : kDefaultPixels;
    iconPool().start([link = response->link(), known, path, grey, pixels] {
        AppIconResponse::deliver(link, known ? AppIconCache::icon(path, pixels, grey) : AppIconCache::generic(pixels));
    });
    return response;
}

QString AppIconProvider::source(const QString &path, bool grey)
{
    // Base64url keeps every byte of the path (newlines, "#", "%") out of
    // the address syntax.
    return QStringLiteral("image://%1/%2/%3")
        .arg(QLatin1String(name), grey ? QStringLiteral("g") : QStringLiteral("c"),
             QString::fromLatin1(path.toUtf8().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)));
}

bool AppIconProvider::parse(const QString &id, QString *path, bool *grey)
{
    if (id.size() < 2 || id.at(1) != QLatin1Char('/') || (id.at(0) != QLatin1Char('c') && id.at(0) != QLatin1Char('g')))
        return false;
    const auto decoded = QByteArray::fromBase64Encoding(id.mid(2).toLatin1(),
                                                        QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return false;
    *path = QString::fromUtf8(*decoded);
    *grey = id.at(0) == QLatin1Char('g');
    return true;
}

void AppIconProvider::install(QQmlEngine *engine)
{
    if (engine && !engine->imageProvider(QLatin1String(name)))
        engine->addImageProvider(QLatin1String(name), new AppIconProvider);
}

AppIcons *AppIcons::create(QQmlEngine *engine, QJSEngine *)
{
    AppIconProvider::install(engine);
    return new AppIcons;
}

#include "moc_AppIconProvider.cpp"
