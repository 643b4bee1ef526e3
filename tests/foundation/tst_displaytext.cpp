// Texts from disk and tools shown on one line, and sentences filled with
// values that may end in an abbreviation's full stop.
#include "DisplayText.h"

#include <QTest>

class TestDisplayText : public QObject
{
    Q_OBJECT

private slots:
    // A value's own full stop before the sentence's gives one stop; other
    // endings and places keep the pattern's.
    void sentence_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("text");
        QTest::newRow("abbreviation ends the sentence")
            << "läuft seit %1. Das Programm …" << QStringList{"20 Min."} << "läuft seit 20 Min. Das Programm …";
        QTest::newRow("at the very end") << "Dauer: %1." << QStringList{"ca. 3 Std."} << "Dauer: ca. 3 Std.";
        QTest::newRow("plain value") << "läuft seit %1. Das" << QStringList{"20 Minuten"} << "läuft seit 20 Minuten. Das";
        QTest::newRow("English abbreviation") << "running for %1. It gets" << QStringList{"20 min."}
                                              << "running for 20 min. It gets";
        QTest::newRow("stop inside the sentence") << "%1 (%2)." << QStringList{"ca.", "5 Min."} << "ca. (5 Min.).";
        QTest::newRow("ellipsis after it") << "bis %1..." << QStringList{"Nr."} << "bis Nr....";
        QTest::newRow("order and repeats") << "%2 – %1 – %2." << QStringList{"a", "b."} << "b. – a – b.";
        QTest::newRow("placeholder in a value stays") << "„%1“ läuft seit %2." << QStringList{"%2 Tool", "1 Std."}
                                                      << "„%2 Tool“ läuft seit 1 Std.";
        QTest::newRow("no value for it") << "%1 und %3." << QStringList{"x"} << "x und %3.";
        QTest::newRow("percent sign alone") << "100 % von %1." << QStringList{"1 Min."} << "100 % von 1 Min.";
    }
    void sentence()
    {
        QFETCH(QString, pattern);
        QFETCH(QStringList, values);
        QFETCH(QString, text);
        QCOMPARE(DisplayText::sentence(pattern, values), text);
    }
};

QTEST_GUILESS_MAIN(TestDisplayText)
#include "tst_displaytext.moc"
