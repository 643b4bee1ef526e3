#include "UninstallViewModel.h"

#include "AppDetailFlows.h"
#include "AppRowData.h"
#include "AppLibrary.h"
#include "LayoutModel.h"
#include "Defaults.h"

UninstallViewModel::UninstallViewModel(QObject *parent)
    : QObject(parent)
{
    setLibrary(AppDetailFlows::shared().library());
    // The section needs the list: a window opened straight on it (no
    // dashboard before) reads the applications itself.
    if (m_library && !m_library->hasScanned()) {
        const QVariant apple = Defaults::shared().value(QStringLiteral("showsAppleApps"));
        m_library->refresh(apple.typeId() == QMetaType::Bool && apple.toBool());
    }
}

void UninstallViewModel::setLibrary(AppLibrary *library)
{
    if (m_library)
        disconnect(m_library, nullptr, this, nullptr);
    m_library = library;
    if (m_library) {
        connect(m_library, &AppLibrary::appsChanged, this, &UninstallViewModel::appsChanged);
        connect(m_library, &AppLibrary::sizesLoaded, this, &UninstallViewModel::appsChanged);
        connect(m_library, &AppLibrary::removalsChanged, this, &UninstallViewModel::appsChanged);
    }
    emit appsChanged();
}

void UninstallViewModel::setLayout(LayoutModel *layout)
{
    if (m_layout == layout)
        return;
    m_layout = layout;
    emit layoutChanged();
}

QVariantList UninstallViewModel::apps() const
{
    QVariantList out;
    if (!m_library)
        return out;
    const auto &removals = m_library->removals();
    for (const InstalledApp &a : m_library->apps()) {
        const auto it = removals.constFind(a.url);
        out << QVariant::fromValue(AppRowData::make(a, it == removals.cend() ? nullptr : &*it));
    }
    return out;
}

void UninstallViewModel::select(const QString &url)
{
    if (url == m_selection && (url.isEmpty() || m_displayed))
        return;
    m_selection = url;
    m_displayed = url.isEmpty() || !m_library ? std::nullopt : m_library->app(url);
    if (!m_displayed && m_layout)
        m_layout->setDetailWidth(640);
    emit selectionChanged();
}

void UninstallViewModel::paneFinished()
{
    m_selection.clear();
    m_displayed.reset();
    if (m_layout)
        m_layout->setDetailWidth(640);
    emit selectionChanged();
}

#include "moc_UninstallViewModel.cpp"
