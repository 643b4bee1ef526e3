#pragma once

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// The app's own short help: topics with a symbol, a title and sections of
// plain paragraphs. Built once, on first use, in the interface language of
// that moment; a later language change shows after the next start.
// Main thread only.
class HelpBook
{
    Q_DECLARE_TR_FUNCTIONS(HelpBook)

public:
    struct Section
    {
        QUuid id;                     // fresh per build; tells sections apart
        std::optional<QString> title; // none: continues the introduction
        QStringList paragraphs;
    };

    struct Topic
    {
        QString id;     // stable key, the window's selection
        QString symbol; // platform symbol name
        QString title;
        QList<Section> sections;
    };

    // Paragraphs that the window shows as controls, never as text.
    static inline const QString mailMarker = QStringLiteral("§MAIL§");
    static inline const QString handbookMarker = QStringLiteral("§HANDBUCH§");

    static const QList<Topic> &topics();

    // What this build does about Quorvel's own updates, as the book says it.
    static QString ownUpdatesParagraph();

    // What a paragraph stands for: only an exact marker is one.
    enum class Kind { text, mail, handbook };
    static Kind kindOf(const QString &paragraph);

private:
    static QList<Topic> build();
};
