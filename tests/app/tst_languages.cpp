/*
 * Tests the static language tables of KAVLanguages. startupIndex picks an index from a stored
 * choice when there is one, and otherwise from the country; translationFile maps that index to a
 * .qm resource. Both tables hold 14 entries.
 */
#include "app/KAVLanguages.h"
#include "support/TestSupport.h"

class TestLanguages : public QObject
{
    Q_OBJECT
private slots:
    void startupChoice_data()
    {
        QTest::addColumn<bool>("hasStored");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("country");
        QTest::addColumn<QString>("file");
        // With nothing stored, Taiwan gets traditional Chinese, China gets simplified Chinese, and
        // any other country gets English.
        QTest::newRow("Taiwan") << false << 0 << int(QLocale::Taiwan) << ":/zh_hant.qm";
        QTest::newRow("China") << false << 0 << int(QLocale::China) << ":/zh_hans.qm";
        QTest::newRow("Germany") << false << 0 << int(QLocale::Germany) << ":/en_US.qm";
        // A stored choice wins over the country: 0 is Arabic even in China.
        QTest::newRow("stored 0") << true << 0 << int(QLocale::China) << ":/Arabic.qm";
        // Stored values outside the table, here 99 and -1, fall back to English.
        QTest::newRow("stored 99") << true << 99 << int(QLocale::China) << ":/en_US.qm";
        QTest::newRow("stored -1") << true << -1 << int(QLocale::Taiwan) << ":/en_US.qm";
        QTest::newRow("stored 13") << true << 13 << int(QLocale::Germany) << ":/zh_hant.qm";
    }
    void startupChoice()
    {
        QFETCH(bool, hasStored);
        QFETCH(int, stored);
        QFETCH(int, country);
        QFETCH(QString, file);
        const int index = KAVLanguages::startupIndex(hasStored, stored, QLocale::Country(country));
        QCOMPARE(KAVLanguages::translationFile(index), file);
    }

    void tables()
    {
        // Index 2 is "en_US" and index 13 is traditional Chinese; the out-of-range tests elsewhere
        // rely on this.
        QCOMPARE(KAVLanguages::languageNames().size(), 14);
        QCOMPARE(KAVLanguages::nativeNames().size(), 14);
        QCOMPARE(KAVLanguages::languageNames().at(2), QString("en_US"));
        QCOMPARE(KAVLanguages::nativeNames().at(13), QString::fromUtf8("繁體中文"));
    }
};

SORVANE_TEST_MAIN(TestLanguages)
#include "tst_languages.moc"
