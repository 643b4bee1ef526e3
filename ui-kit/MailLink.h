#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The maker's support mail address (a build setting) and the "mailto"
// address of a new message to it.
namespace Support {

QString mailAddress();

// "mailto:<address>" with "subject" then "body" as query items when given;
// an empty text still adds its item, a missing one adds none.
QUrl mailURL(const std::optional<QString> &subject = std::nullopt,
             const std::optional<QString> &message = std::nullopt);

} // namespace Support

// QML face used by MailLink.qml.
class SupportMailQml : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(SupportMail)
    QML_SINGLETON
    Q_PROPERTY(QString address READ address CONSTANT FINAL)

public:
    explicit SupportMailQml(QObject *parent = nullptr)
        : QObject(parent)
    {
    }
    QString address() const { return Support::mailAddress(); }
    // `subject`/`message` undefined = not given.
    Q_INVOKABLE QUrl url(const QVariant &subject, const QVariant &message) const;
    // Hands the address to the user's mail application.
    Q_INVOKABLE bool open(const QVariant &subject, const QVariant &message) const;
    Q_INVOKABLE QString accessibilityLabel() const;
};
