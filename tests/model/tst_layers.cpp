/*
 * Checks that each source folder under SORVANE_SOURCE_DIR has no #include naming a higher layer's
 * folder. Each data row pairs a layer with the folders above it. The test reads every .cpp, .h and
 * .inc file in that layer, records the first upward include it finds in each file, and reports
 * them all in one failure.
 */
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

// Dependencies point down: the model includes nothing of the layers above it, and no layer
// under the application includes the application.
class TestLayers : public QObject
{
    Q_OBJECT
private slots:
    void includesPointDown_data()
    {
        QTest::addColumn<QString>("layer");
        QTest::addColumn<QStringList>("above");
        const QStringList upper{"render", "generate", "comm", "cloud", "editors", "app"};
        QTest::newRow("model") << "model" << upper;
        for (const char *layer : {"render", "generate", "comm", "cloud", "editors"})
            QTest::newRow(layer) << QString::fromLatin1(layer) << QStringList{"app"};
    }
    void includesPointDown()
    {
        QFETCH(QString, layer);
        QFETCH(QStringList, above);
        // MultilineOption lets ^ match at every line start. For render the pattern becomes
        // ^\s*#\s*include\s*["<](app)/, which matches #include "app/X.h" but not "model/X.h".
        const QRegularExpression include(
            QStringLiteral("^\\s*#\\s*include\\s*[\"<](%1)/").arg(above.join(QLatin1Char('|'))),
            QRegularExpression::MultilineOption);
        const QDir dir(QStringLiteral(SORVANE_SOURCE_DIR "/") + layer);
        const QStringList files = dir.entryList({"*.cpp", "*.h", "*.inc"}, QDir::Files);
        // Without this check, a wrong or empty folder path would pass silently.
        QVERIFY(!files.isEmpty());
        QStringList upward;
        for (const QString &name : files) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            const auto match = include.match(QString::fromUtf8(file.readAll()));
            if (match.hasMatch())
                upward << name + QLatin1String(": ") + match.captured(0).trimmed();
        }
        QVERIFY2(upward.isEmpty(), qPrintable(upward.join(QLatin1String("; "))));
    }
};

QTEST_GUILESS_MAIN(TestLayers)
#include "tst_layers.moc"
