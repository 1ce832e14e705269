/*
 * Checks the compiled translation files and the sources against the catalogue that initTestCase
 * loads once. Catalogue checks cover a non-empty text for every language, no unknown language,
 * placeholders equal to English, one name for the module and the border, and a minimum number of
 * LEDManager keys. Each compiled file must return exactly the catalogue's texts and set the
 * expected layout direction when installed. lupdate's scan of the source folders must find no key
 * that the catalogue lacks. Every list-style check reports through report().
 */
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTranslator>
#include <QXmlStreamReader>

#include "app/KAVLanguages.h"
#include "i18n/I18nCatalogue.h"
#include "support/TestSupport.h"

// The catalogue is the one record of every translation; these tests hold the compiled
// language files to it and the sources to the catalogue.
class TestTranslations : public QObject
{
    Q_OBJECT

    QVector<i18ncat::Entry> m_entries;

    // The count, then at most 60 problems, one per line. For example, 75 problems give "75
    // problem(s):", 60 lines and then "…".
    static QString report(const QStringList &problems)
    {
        const int shown = 60;
        QString text = QString::number(problems.size()) + QStringLiteral(" problem(s):\n  ")
                       + problems.mid(0, shown).join(QStringLiteral("\n  "));
        if (problems.size() > shown)
            text += QStringLiteral("\n  …");
        return text;
    }

private slots:
    void initTestCase()
    {
        QString error;
        m_entries = i18ncat::load(&error);
        QVERIFY2(!m_entries.isEmpty(), qPrintable(error));
    }

    // Decision: every key has a text in every language, so no language shows a bare key.
    void everyKeyInEveryLanguage()
    {
        QStringList problems;
        const QStringList languages = KAVLanguages::languageNames();
        for (const auto &e : qAsConst(m_entries)) {
            for (const QString &lang : languages) {
                // Trimmed, so a text of only whitespace counts as missing.
                if (e.texts.value(lang).trimmed().isEmpty())
                    problems << e.context + QStringLiteral(" / ") + e.key + QStringLiteral(": no ")
                                    + lang + QStringLiteral(" text");
            }
            for (auto it = e.texts.cbegin(); it != e.texts.cend(); ++it) {
                // Any language key outside KAVLanguages' names is flagged.
                if (!languages.contains(it.key()))
                    problems << e.context + QStringLiteral(" / ") + e.key
                                    + QStringLiteral(": unknown language ") + it.key();
            }
        }
        QVERIFY2(problems.isEmpty(), qPrintable(report(problems)));
    }

    void placeholdersKept()
    {
        QStringList problems;
        for (const auto &e : qAsConst(m_entries)) {
            // English is the reference. placeholders() sorts its matches, so their order may
            // differ between languages, but the count of each placeholder must match. Without an
            // en_US text the reference is empty.
            const QStringList wanted = i18ncat::placeholders(e.texts.value(QStringLiteral("en_US")));
            for (auto it = e.texts.cbegin(); it != e.texts.cend(); ++it) {
                if (i18ncat::placeholders(it.value()) != wanted)
                    problems << e.context + QStringLiteral(" / ") + e.key + QStringLiteral(" in ")
                                    + it.key() + QStringLiteral(": wants ")
                                    + wanted.join(QLatin1Char(' '));
            }
        }
        QVERIFY2(problems.isEmpty(), qPrintable(report(problems)));
    }

    // Each compiled file is in the resources, loads, and answers every catalogue key with
    // exactly the catalogue's text.
    void compiledFiles_data()
    {
        QTest::addColumn<int>("index");
        // One row per language index, named by the language.
        for (int i = 0; i < KAVLanguages::kCount; ++i)
            QTest::newRow(qPrintable(KAVLanguages::languageNames().at(i))) << i;
    }
    void compiledFiles()
    {
        QFETCH(int, index);
        const QString lang = KAVLanguages::languageNames().at(index);
        const QString file = KAVLanguages::translationFile(index);
        QVERIFY2(QFile::exists(file), qPrintable(file));
        QTranslator tr;
        QVERIFY2(tr.load(file), qPrintable(file));
        QStringList problems;
        for (const auto &e : qAsConst(m_entries)) {
            // The context and key go in as UTF-8; a key the file lacks gives an empty text, which
            // differs from any non-empty catalogue text.
            const QString got = tr.translate(e.context.toUtf8().constData(), e.key.toUtf8().constData());
            if (got != e.texts.value(lang))
                problems << e.context + QStringLiteral(" / ") + e.key + QStringLiteral(": \"") + got
                                + QStringLiteral("\"");
        }
        QVERIFY2(problems.isEmpty(), qPrintable(report(problems)));
    }

    // Spot checks of the English file against the texts the operator must see.
    void englishTexts_data()
    {
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("english");
        auto row = [](const char *c, const char *k, const char *en) {
            QTest::addRow("%s/%s", c, k) << QString::fromUtf8(c) << QString::fromUtf8(k)
                                         << QString::fromUtf8(en);
        };
        row("LEDManager", "8in1", "Multi in one");
        row("LEDManager", "AddController", "Add Controller");
        row("LEDManager", "Cancel", "Cancel");
        row("LEDManager", "Scan:", "Number:");
        row("LEDManager", "screenName", "Display");
        row("LEDManager", "serverExist", "Server is exist");
        row("LEDManager", "OutofArea", "Program[Num] area location error");
        row("LEDManager", "UnknowRect", "Unknown partition, please upgrade software");
        row("LEDManager", "ReadBackCheckFailed",
            "Readback verification failed, please re-send and try again");
        // Keys that are their own English text must come back unchanged.
        row("LEDManager", "Error occurred in searching Bluetooth device, please check whether Bluetooth is on！",
            "Error occurred in searching Bluetooth device, please check whether Bluetooth is on！");
        row("LEDManager", "Kind reminder: The current controller password is (_data_)",
            "Kind reminder: The current controller password is (_data_)");
        row("LEDManager", "BiaoSong", "Song");
        row("KAVProgram", "rcCaption", "Caption");
        row("KAVProgram", "PleaseInputMsg", "PleaseInputMessage");
        row("KAVProgram", "rcSensor", "Sensor");
        row("KAVScreen", "Auto", "Auto");
        row("KAVSettings", "normal", "Normal");
        row("MainInterface", "Sorvane", "Sorvane");
        row("ProgramProperty", "FixedLength", "Fixed length");
        row("MainInterface", "OutOfUse", "Do not use");
    }
    void englishTexts()
    {
        QFETCH(QString, context);
        QFETCH(QString, key);
        QFETCH(QString, english);
        QTranslator tr;
        // The English file is read from the program's resources.
        QVERIFY(tr.load(QStringLiteral(":/en_US.qm")));
        QCOMPARE(tr.translate(context.toUtf8().constData(), key.toUtf8().constData()), english);
    }

    // One thing has one name in a language: Vietnamese writes the screen's module "mô-đun"
    // everywhere, never the English "module" beside it.
    void oneNameForTheModule()
    {
        QStringList problems;
        // Word boundaries keep longer words such as "modules" from matching.
        const QRegularExpression english(QStringLiteral("\\bmodule\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
        for (const auto &e : qAsConst(m_entries)) {
            const QString vi = e.texts.value(QStringLiteral("Vietnamese"));
            if (vi.contains(english))
                problems << e.context + QStringLiteral(" / ") + e.key + QStringLiteral(": ") + vi;
        }
        QVERIFY2(problems.isEmpty(), qPrintable(report(problems)));
    }

    // The program's border and an area's are one control: the program panel names it as the
    // area panels do, in every language.
    void oneNameForTheBorder()
    {
        // Keyed by "context/key" so that entries of different contexts can be looked up together.
        QHash<QString, QMap<QString, QString>> texts;
        for (const auto &e : qAsConst(m_entries))
            texts[e.context + QLatin1Char('/') + e.key] = e.texts;
        // The area's texts are the reference for each language; the entry must exist.
        const QMap<QString, QString> area = texts.value(QStringLiteral("ProEdition/rectLace:"));
        QVERIFY(!area.isEmpty());
        QStringList problems;
        // For each language of the area entry, both program keys must have the same text; a
        // missing key gives an empty text and is flagged.
        for (const QString &key : {QStringLiteral("ProgramProperty/ProgramLace:"), QStringLiteral("ProEdition/ProgramLace:")})
            for (auto it = area.constBegin(); it != area.constEnd(); ++it)
                if (texts.value(key).value(it.key()) != it.value())
                    problems << key + QLatin1Char(' ') + it.key() + QStringLiteral(": ") + texts.value(key).value(it.key());
        QVERIFY2(problems.isEmpty(), qPrintable(report(problems)));
    }

    // The message keys of the LEDManager context are a closed list of 190.
    void messageKeyCount()
    {
        int n = 0;
        for (const auto &e : qAsConst(m_entries))
            n += e.context == QLatin1String("LEDManager");
        // the 190 message keys of the program's objects, and those added to them since
        QVERIFY2(n >= 190, qPrintable(QString::number(n)));
    }

    // Arabic and Uyghur lay the interface out right to left; the others left to right.
    void layoutDirection_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("direction");
        for (int i = 0; i < KAVLanguages::kCount; ++i)
            QTest::newRow(qPrintable(KAVLanguages::languageNames().at(i)))
                << i << int((i == 0 || i == 10) ? Qt::RightToLeft : Qt::LeftToRight);
    }
    void layoutDirection()
    {
        QFETCH(int, index);
        QFETCH(int, direction);
        QTranslator tr;
        QVERIFY(tr.load(KAVLanguages::translationFile(index)));
        // QGuiApplication takes its layout direction from the installed translators, so installing
        // one is enough to change it.
        QVERIFY(QCoreApplication::installTranslator(&tr));
        const Qt::LayoutDirection got = QGuiApplication::layoutDirection();
        QCoreApplication::removeTranslator(&tr);
        QCOMPARE(int(got), direction);
        // After removal the direction must fall back to left to right, so one row's language does
        // not carry into the next.
        QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);
    }

    // Every translatable text of the sources (tr, qsTr, qsTranslate, QT_TR_NOOP …) has a
    // catalogue entry. A later change that adds a key without adding it here fails with
    // the list of missing context / key pairs.
    void sourcesHaveNoMissingKey()
    {
        // Qt's own binaries folder is tried first, then PATH.
        QString lupdate = QLibraryInfo::location(QLibraryInfo::BinariesPath) + QStringLiteral("/lupdate");
        if (!QFileInfo(lupdate).isExecutable())
            lupdate = QStandardPaths::findExecutable(QStringLiteral("lupdate"));
        QVERIFY2(!lupdate.isEmpty(), "lupdate is missing (qttools5-dev-tools)");

        QStringList args{QStringLiteral("-silent"), QStringLiteral("-no-obsolete"),
                         QStringLiteral("-locations"), QStringLiteral("none")};
        const QDir root(QStringLiteral(SORVANE_SOURCE_DIR));
        // Folders that do not exist are left out of the scan.
        for (const char *dir : {"model", "render", "generate", "comm", "cloud", "editors", "app", "qml"}) {
            if (root.exists(QLatin1String(dir)))
                args << root.filePath(QLatin1String(dir));
        }
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const QString ts = tmp.filePath(QStringLiteral("sources.ts"));
        args << QStringLiteral("-ts") << ts;

        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(lupdate, args);
        // A two-minute limit for the whole scan.
        QVERIFY2(p.waitForFinished(120000), "lupdate did not finish");
        QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0,
                 p.readAll().constData());

        QFile f(ts);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QSet<QString> catalogue;
        for (const auto &e : qAsConst(m_entries))
            catalogue.insert(e.context + QChar(0) + e.key);

        QStringList missing;
        int found = 0;
        QXmlStreamReader xml(&f);
        QString context;
        QStringList path;
        // path follows element nesting. A context's name sits at depth 3 (TS/context/name) and a
        // message's source at depth 4 (TS/context/message/source). readElementText consumes the
        // end element, so those branches pop path themselves.
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement()) {
                path << xml.name().toString();
                if (path.endsWith(QStringLiteral("name")) && path.size() == 3)
                    context = xml.readElementText(), path.removeLast();
                else if (xml.name() == QLatin1String("source") && path.size() == 4) {
                    const QString key = xml.readElementText();
                    path.removeLast();
                    ++found;
                    if (!catalogue.contains(context + QChar(0) + key))
                        missing << context + QStringLiteral(" / \"") + key + QLatin1Char('"');
                }
            } else if (xml.isEndElement()) {
                path.removeLast();
            }
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        // A scan that finds nothing fails rather than passing with an empty list.
        QVERIFY2(found > 0, "lupdate found no translatable text at all");
        missing.sort();
        QVERIFY2(missing.isEmpty(),
                 qPrintable(QStringLiteral("keys in the sources but not in i18n/catalogue/ — add them "
                                           "in all 14 languages: ")
                            + report(missing)));
    }
};

SORVANE_TEST_MAIN(TestTranslations)
#include "tst_translations.moc"
