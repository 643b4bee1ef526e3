// The English texts as a reader meets them across the screens: clauses
// joined by an unspaced dash, as everywhere else, not by a spaced one; a
// mark named in a hint or tooltip as the pill itself reads ("likely", not
// "probably"). Read from the translation the app ships.
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QXmlStreamReader>

namespace tst_english_terms {

struct Message
{
    QString context;
    QString source;
    QStringList translations; // one, or the plural forms
};

QList<Message> messages()
{
    QList<Message> out;
    QFile file(qEnvironmentVariable("QUORVEL_SOURCE_DIR") + QStringLiteral("/resources/translations/quorvel_en.ts"));
    if (!file.open(QIODevice::ReadOnly))
        return out;
    QXmlStreamReader xml(&file);
    QString context;
    Message current;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name"))
            context = xml.readElementText();
        else if (xml.name() == QLatin1String("message"))
            current = Message{context, {}, {}};
        else if (xml.name() == QLatin1String("source"))
            current.source = xml.readElementText();
        else if (xml.name() == QLatin1String("translation")) {
            // Plural forms stand in <numerusform> children.
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isCharacters())
                    current.translations << xml.text().toString();
                else if (xml.isStartElement() && xml.name() == QLatin1String("numerusform"))
                    current.translations << xml.readElementText();
                else if (xml.isEndElement() && xml.name() == QLatin1String("translation"))
                    break;
            }
            current.translations.removeIf([](const QString &t) { return t.trimmed().isEmpty(); });
            out << current;
        }
    }
    return out;
}

} // namespace tst_english_terms

class TestEnglishTerms : public QObject
{
    Q_OBJECT

private slots:
    void englishJoinsClausesWithAnUnspacedDash()
    {
        const QList<tst_english_terms::Message> all = tst_english_terms::messages();
        QVERIFY(all.size() > 500);
        // A window title joins a name and a place; that is no clause.
        static const QRegularExpression title(QStringLiteral("^\\S+ — %\\d$"));
        QStringList spaced;
        for (const auto &m : all)
            for (const QString &t : m.translations)
                if (t.contains(QStringLiteral(" — ")) && !title.match(t).hasMatch())
                    spaced << m.context + QStringLiteral(": ") + t;
        QVERIFY2(spaced.isEmpty(), qPrintable(spaced.join(u'\n')));
    }

    void theLikelyMarkIsNamedAsItsPillReads()
    {
        const QList<tst_english_terms::Message> all = tst_english_terms::messages();
        QString pill;
        for (const auto &m : all)
            if (m.source == QStringLiteral("vermutlich") && !m.translations.isEmpty())
                pill = m.translations.constFirst();
        QVERIFY(!pill.isEmpty());
        const QString quoted = QStringLiteral("“%1”").arg(pill);
        QStringList other;
        for (const auto &m : all) {
            if (!m.source.contains(QStringLiteral("„vermutlich“"), Qt::CaseInsensitive))
                continue;
            for (const QString &t : m.translations)
                if (!t.contains(quoted, Qt::CaseInsensitive))
                    other << m.context + QStringLiteral(": ") + t;
        }
        QVERIFY2(other.isEmpty(), qPrintable(other.join(u'\n')));
    }

    // Where a text names the section "Bereinigen", the English names it as
    // its sidebar entry reads, not as the developer page's "Clean Up Project".
    void theCleanupSectionIsNamedAsItsEntryReads()
    {
        const QList<tst_english_terms::Message> all = tst_english_terms::messages();
        QString section;
        for (const auto &m : all)
            if (m.source == QStringLiteral("Bereinigen") && !m.translations.isEmpty())
                section = m.translations.constFirst();
        QCOMPARE(section, QStringLiteral("Cleanup"));
        static const QRegularExpression named(QStringLiteral("„Bereinigen“|\\bin Bereinigen\\b"),
                                               QRegularExpression::CaseInsensitiveOption);
        QStringList other;
        int seen = 0;
        for (const auto &m : all) {
            if (!named.match(m.source).hasMatch())
                continue;
            ++seen;
            for (const QString &t : m.translations)
                if (!t.contains(section) || t.contains(QStringLiteral("“Clean up”"), Qt::CaseInsensitive))
                    other << m.context + QStringLiteral(": ") + t;
        }
        QVERIFY(seen >= 2);
        QVERIFY2(other.isEmpty(), qPrintable(other.join(u'\n')));
    }

    // Texts whose English once read wrong: a count beside a range of dates
    // read as a range of counts, and the helper's offer said that macOS asks
    // for the password right before saying this system has no prompt.
    void textsReadAsTheGermanMeans_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("unwanted");
        QTest::newRow("snapshots, several") << QStringLiteral("%n – %1 bis %2") << QStringLiteral("%n, from %1 to %2")
                                            << QStringLiteral("%n—");
        QTest::newRow("snapshots, one") << QStringLiteral("1 – vom %1") << QStringLiteral("1, from %1")
                                        << QStringLiteral("1—");
        QTest::newRow("helper offer")
            << QStringLiteral("macOS fragt für diesen Schritt nach dem Admin-Passwort. Einmal freigegeben, erledigt ein "
                              "kleiner, geprüfter Hilfsdienst von Quorvel solche Schritte künftig ohne Abfrage – das "
                              "Passwort wird nie gespeichert.")
            << QStringLiteral("macOS would ask for the administrator password") << QStringLiteral("macOS asks");
    }
    void textsReadAsTheGermanMeans()
    {
        QFETCH(QString, source);
        QFETCH(QString, expected);
        QFETCH(QString, unwanted);
        QStringList found;
        for (const auto &m : tst_english_terms::messages())
            if (m.source == source)
                found << m.translations;
        QVERIFY2(!found.isEmpty(), qPrintable(source));
        for (const QString &t : std::as_const(found)) {
            QVERIFY2(t.contains(expected), qPrintable(t));
            QVERIFY2(!t.contains(unwanted), qPrintable(t));
        }
    }
};

QTEST_MAIN(TestEnglishTerms)
#include "tst_english_terms.moc"
