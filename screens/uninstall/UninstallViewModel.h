#pragma once

#include "AppRecords.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class AppLibrary;
class LayoutModel;

// The uninstall section's list and what it shows beside it: the library's
// applications, the selection (a bundle path) and the application displayed
// in the detail pane, a copy taken when the selection changed. One per
// screen; GUI thread only.
class UninstallViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(LayoutModel *layout READ layout WRITE setLayout NOTIFY layoutChanged FINAL)
    // One appRowData per application, in library order.
    Q_PROPERTY(QVariantList apps READ apps NOTIFY appsChanged FINAL)
    Q_PROPERTY(QString selection READ selection WRITE select NOTIFY selectionChanged FINAL)
    // The bundle path of the displayed application; empty for the placeholder.
    Q_PROPERTY(QString displayedURL READ displayedURL NOTIFY selectionChanged FINAL)

public:
    explicit UninstallViewModel(QObject *parent = nullptr);

    // Default: the library of the detail flows.
    void setLibrary(AppLibrary *library);
    LayoutModel *layout() const { return m_layout; }
    void setLayout(LayoutModel *layout);

    QVariantList apps() const;
    QString selection() const { return m_selection; }
    QString displayedURL() const { return m_displayed ? m_displayed->url : QString(); }
    const std::optional<InstalledApp> &displayedApp() const { return m_displayed; }

    // Resolves the selection into the displayed application; none (or an
    // unknown path) brings the placeholder back with the width 640.
    Q_INVOKABLE void select(const QString &url);
    // The detail pane closed its case: no selection, no application, 640.
    Q_INVOKABLE void paneFinished();

signals:
    void layoutChanged();
    void appsChanged();
    void selectionChanged();

private:
    QPointer<AppLibrary> m_library;
    QPointer<LayoutModel> m_layout;
    QString m_selection;
    std::optional<InstalledApp> m_displayed;
};
