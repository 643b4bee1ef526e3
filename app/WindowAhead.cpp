#include "WindowAhead.h"

#include "WindowOnce.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSGRendererInterface>
#include <QTimer>

#include <memory>
#include <utility>

namespace {
// A window shown at start that never draws (not exposed) holds the preparation back only so long.
constexpr int kFirstFrameWaitMs = 3000;
} // namespace

WindowAhead::WindowAhead(QQmlEngine &engine, const QUrl &source, std::function<QQuickWindow *()> make,
                         QObject *parent)
    : QObject(parent)
    , m_engine(engine)
    , m_source(source)
    , m_make(std::move(make))
{
}

void WindowAhead::start()
{
    if (m_step != Step::none)
        return;
    m_step = Step::waiting;
    auto started = std::make_shared<bool>(false);
    auto go = [this, started] {
        if (std::exchange(*started, true))
            return;
        QTimer::singleShot(0, this, &WindowAhead::compile);
    };
    // A window that has not drawn yet draws its first frame when it is
    // exposed; one that has draws a frame with nothing changed at once. The
    // software scene graph counts as set up from the start, so every shown
    // window is waited for, drawn or not.
    bool waits = false;
    for (QWindow *w : QGuiApplication::topLevelWindows()) {
        auto *window = qobject_cast<QQuickWindow *>(w);
        if (window && window != m_window && window->isVisible()) {
            connect(window, &QQuickWindow::frameSwapped, this, go, Qt::SingleShotConnection);
            window->update();
            waits = true;
        }
    }
    if (waits)
        QTimer::singleShot(kFirstFrameWaitMs, this, go);
    else
        go();
}

void WindowAhead::compile()
{
    if (m_step != Step::waiting)
        return;
    m_step = Step::compiling;
    m_component =
        new QQmlComponent(&m_engine, WindowOnce::loadUrl(m_engine, m_source), QQmlComponent::Asynchronous, this);
    if (!m_component->isLoading()) {
        QTimer::singleShot(0, this, &WindowAhead::makeWindow);
        return;
    }
    connect(m_component, &QQmlComponent::statusChanged, this, [this](QQmlComponent::Status status) {
        if (status != QQmlComponent::Loading)
            QTimer::singleShot(0, this, &WindowAhead::makeWindow);
    });
}

// Made through the opener's own path, which finds the type compiled.
void WindowAhead::makeWindow()
{
    if (m_step != Step::compiling)
        return;
    m_step = Step::making;
    const bool ready = m_component->isReady();
    if (ready) {
        m_window = m_make();
    } else {
        // Said here: the opener's own path would only find the same error again.
        qWarning("Fenster %s ließ sich nicht vorbereiten: %s", qPrintable(m_source.fileName()),
                 qPrintable(m_component->errorString().trimmed()));
    }
    delete m_component;
    // The next preparation or opening reads the source anew.
    if (!ready)
        WindowOnce::noteFailure(m_engine, m_source);
    if (!stillHidden())
        return finish();
    m_step = Step::building;
    QTimer::singleShot(0, this, &WindowAhead::build);
}

// One part a turn while the window says more is to build, each drawn once
// while hidden: the scene, the shapes' pictures and the glyphs are ready for
// the first showing.
void WindowAhead::build()
{
    if (m_step != Step::building)
        return;
    if (!stillHidden())
        return finish();
    // A window never shown has had no resize yet: its content takes the
    // window's size now, so that nothing is laid out again as it shows.
    m_window->contentItem()->setSize(m_window->size());
    QVariant more = false;
    if (m_window->metaObject()->indexOfMethod("prepare()") >= 0)
        QMetaObject::invokeMethod(m_window, "prepare", Q_RETURN_ARG(QVariant, more));
    drawHidden(m_window);
    if (more.toBool())
        QTimer::singleShot(0, this, &WindowAhead::build);
    else
        finish();
}

bool WindowAhead::drawHidden(QQuickWindow *window)
{
    if (!window || window->isVisible())
        return false;
    QSGRendererInterface *renderer = window->rendererInterface();
    if (!renderer || renderer->graphicsApi() != QSGRendererInterface::Software)
        return false;
    // A window that takes its content's size as the first layout settles
    // (during the first drawing) is drawn again at its final size.
    for (int round = 0; round < 3; ++round) {
        const QSize drawn = window->size();
        (void)window->grabWindow();
        if (window->size() == drawn)
            break;
    }
    return true;
}

void WindowAhead::finish()
{
    m_step = Step::done;
    emit finished();
}

bool WindowAhead::stillHidden() const { return m_window && !m_window->isVisible(); }

#include "moc_WindowAhead.cpp"
