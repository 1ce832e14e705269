/*
 * Checks the model selector against catalogue fixtures copied into temporary folders: which
 * catalogue it loads, the size texts it derives, which controllers fit a chosen screen, and in
 * what order it emits its change signals. Folder puts a Model.json into a fresh temporary
 * directory. Each test then points a selector at that folder with setLocalPath, which reloads the
 * catalogue and resets choices made before it. Recorder and QSignalSpy watch the signals, and
 * controllerNames reads the visible controller list for comparison. The selector's module counts
 * are zero-based, so setModelCountInRow(1) means two modules across.
 */
#include <QDir>
#include <QFile>
#include <QMetaMethod>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTranslator>

#include "model/KAVModelSelector.h"
#include "support/TestSupport.h"

namespace {

// A folder whose "Model.json" is the given fixture (or the given text).
struct Folder
{
    // Removed with its contents when the Folder goes out of scope, so each test gets its own
    // catalogue folder.
    QTemporaryDir dir;
    // The fixture name is ignored whenever text is non-empty, which is why callers that write
    // their own text pass an empty fixture name.
    explicit Folder(const QString &fixture = QStringLiteral("model_small.json"),
                    const QByteArray &text = QByteArray())
    {
        if (text.isEmpty()) {
            // The copy's result is not checked, so a missing fixture leaves the folder without a
            // Model.json.
            QFile::copy(testsupport::dataFile("catalogue/" + fixture), dir.filePath("Model.json"));
        } else {
            // The text is written raw, so a test can hand over malformed JSON such as a truncated
            // object.
            QFile f(dir.filePath("Model.json"));
            f.open(QIODevice::WriteOnly);
            f.write(text);
        }
    }
    // setLocalPath is exercised both with and without the trailing slash, and this form supplies
    // the slash.
    QString path() const { return dir.path() + QLatin1Char('/'); }
};

// Records the selector's change signals by name, in the order they come.
class Recorder : public QObject
{
public:
    // Signal names in emission order; tests clear the list between steps so that each action is
    // compared on its own.
    QStringList names;
    explicit Recorder(KAVModelSelector *s)
    {
// The macro stringizes the signal name, so each recorded entry is exactly the signal's identifier.
// The lambda's context object is this Recorder, so the connections end when the Recorder is
// destroyed.
#define HOOK(sig) connect(s, &KAVModelSelector::sig, this, [this] { names << #sig; });
        // Every signal listed in metaObjectOrder is hooked here, so signalOrder can see any of
        // them.
        HOOK(slWorkModeChanged)
        HOOK(slModelsChanged)
        HOOK(modelCountInRowChanged)
        HOOK(modelCountInColChanged)
        HOOK(modelDescChanged)
        HOOK(areaDescChanged)
        HOOK(widthDescChanged)
        HOOK(heightDescChanged)
        HOOK(slControllerChanged)
        HOOK(commModeChanged)
        HOOK(stepChanged)
        HOOK(scanNumChanged)
        HOOK(scanTypeChanged)
        HOOK(controllerColorChanged)
        HOOK(slCommModeChanged)
        HOOK(localPathChanged)
#undef HOOK
    }
};

// Gives plain controller names, unlike slController, whose entries are rich-text summaries;
// matching compares the sizes of both lists so that the two stay in step.
QStringList controllerNames(const KAVModelSelector &s)
{
    QStringList list;
    for (const KAVModelSelector::Controller &c : s.visibleControllers())
        list << c.desc;
    return list;
}

// The four summary texts, in the order the selector emits them after any change that rebuilds the
// controller list.
const QStringList kTexts{"modelDescChanged", "widthDescChanged", "heightDescChanged",
                         "areaDescChanged"};

} // namespace

class TestModelSelector : public QObject
{
    Q_OBJECT
private slots:
    // methodOffset skips the methods inherited from QObject, so the list holds only the selector's
    // own signals, slots and invokables in declaration order. Reordering them makes this test
    // fail.
    void metaObjectOrder()
    {
        const QMetaObject &mo = KAVModelSelector::staticMetaObject;
        QStringList methods;
        for (int i = mo.methodOffset(); i < mo.methodCount(); ++i)
            methods << QString::fromLatin1(mo.method(i).methodSignature());
        const QStringList expected{
            "slWorkModeChanged()", "slModelsChanged()", "modelCountInRowChanged()",
            "modelCountInColChanged()", "modelDescChanged()", "areaDescChanged()",
            "widthDescChanged()", "heightDescChanged()", "slControllerChanged()",
            "commModeChanged()", "stepChanged(int,int,double)", "scanNumChanged()",
            "scanTypeChanged()", "controllerColorChanged()", "slCommModeChanged()",
            "localPathChanged()", "setWorkMode(int)", "setModel(int)", "setController(int)",
            "step()", "screenInfo()", "needUpdate(int)", "load()"};
        QCOMPARE(methods, expected);
        // screenInfo must return a QString, not void.
        QCOMPARE(QString::fromLatin1(mo.method(mo.indexOfMethod("screenInfo()")).typeName()),
                 QStringLiteral("QString"));
    }

    void readsNothingFromTheWorkingDirectory()
    {
        // A catalogue with version 99 and no models, placed in the working directory so that a
        // lookup relative to that directory would be noticed.
        Folder bogus(QString(), QByteArray(R"({"ver": 99, "model": []})"));
        const QString old = QDir::currentPath();
        // The working directory is changed only while the selector is constructed and is restored
        // straight after, so later checks and tests run from the usual folder.
        QVERIFY(QDir::setCurrent(bogus.dir.path()));
        KAVModelSelector s;
        QDir::setCurrent(old);
        // Version 1 and a non-empty model list come from the built-in catalogue, not from the
        // version-99 file.
        QCOMPARE(s.version(), 1);
        QVERIFY(!s.slModels().isEmpty());
    }

    void localCopy()
    {
        KAVModelSelector s;
        Folder folder;
        // Exactly one localPathChanged is expected for one setLocalPath call.
        QSignalSpy spy(&s, &KAVModelSelector::localPathChanged);
        s.setLocalPath(folder.path());
        QCOMPARE(spy.count(), 1);
        // The model_small fixture has version 7. needUpdate is true only for a newer version, so 8
        // asks for an update and 7 does not.
        QCOMPARE(s.version(), 7);
        QCOMPARE(s.slModels(), (QStringList{"P10 32*16", "P4.75 64*32"}));
        QCOMPARE(s.slWorkMode(), (QStringList{"wm0", "wm1", "wm2", "wm3", "wm4", "wm5"}));
        // The first entry is the all-communications choice (translated as All in the language
        // test), followed by the catalogue's five communications.
        QCOMPARE(s.slCommMode(), (QStringList{"全部", "WiFi", "U盘", "网口", "4G", "蓝牙"}));
        QVERIFY(s.needUpdate(8));
        QVERIFY(!s.needUpdate(7));

        // Without a trailing "/" the same folder is meant.
        KAVModelSelector t;
        t.setLocalPath(folder.dir.path());
        QCOMPARE(t.version(), 7);

        // A folder without a copy, or with a broken one, gives the built-in catalogue.
        QTemporaryDir none;
        // An empty folder has no Model.json, so the selector falls back to the built-in catalogue,
        // version 1.
        s.setLocalPath(none.path() + "/");
        QCOMPARE(s.version(), 1);
        Folder broken(QString(), QByteArray("{ \"ver\": 9, "));
        // ignoreMessage both hides and requires the warning: if setLocalPath logs nothing that
        // matches, the test fails.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no catalogue"));
        s.setLocalPath(broken.path());
        QCOMPARE(s.version(), 1);
    }

    void emptyCatalogue()
    {
        // The model_empty fixture has version 3 and no models or controllers.
        Folder folder(QStringLiteral("model_empty.json"));
        KAVModelSelector s;
        s.setLocalPath(folder.path());
        QCOMPARE(s.version(), 3);
        QVERIFY(s.slModels().isEmpty());
        QVERIFY(s.slController().isEmpty());
        QCOMPARE(s.slCommMode(), QStringList{"全部"});
        // Recording starts after the load, so only the three calls below are seen. With empty
        // lists they must emit nothing, and screenInfo stays empty.
        Recorder r(&s);
        s.step();
        s.setModel(0);
        s.setController(0);
        QCOMPARE(r.names, QStringList());
        QCOMPARE(s.screenInfo(), QString());
    }

    void summaries()
    {
        Folder folder;
        KAVModelSelector s;
        s.setLocalPath(folder.path());
        // Two 32 x 16 modules at pitch 10.
        s.setModelCountInRow(1);
        // Index 1 means two modules across: 2 × 32 = 64 px, and 64 × 10 mm = 0.64 m. One module
        // down gives 16 px and 0.16 m. The area 0.64 × 0.16 = 0.1024 is shown as 0.1, and 64 × 16
        // = 1024 points.
        QCOMPARE(s.widthDesc(), QStringLiteral("2张  0.64米  64点"));
        QCOMPARE(s.heightDesc(), QStringLiteral("1张\n0.16米\n16点"));
        QCOMPARE(s.areaDesc(), QStringLiteral("总数量:  2张\n总面积:  0.1平方米\n总点数:  1024点"));
        QCOMPARE(s.modelDesc(), QStringLiteral("模组尺寸:320mm*160mm,HUB接口:12"));
        QCOMPARE(s.screenInfo(), QStringLiteral("单元板:P10 32*16\n屏宽:2张=0.64米=64点\n"
                                                "屏高:1张=0.16米=16点"));
        QCOMPARE(s.scanType(), QStringLiteral("1/4"));
        QCOMPARE(s.scanNum(), QStringLiteral("3"));

        // Pitch 4.75: 64 px are 304 mm.
        s.setModel(1);
        // Model 1 keeps two modules across: 2 × 64 = 128 px, and 128 × 4.75 mm = 608 mm, shown as
        // 0.61 m. One module measures 64 × 4.75 = 304 mm by 32 × 4.75 = 152 mm.
        QCOMPARE(s.modelDesc(), QStringLiteral("模组尺寸:304mm*152mm,HUB接口:08"));
        QCOMPARE(s.widthDesc(), QStringLiteral("2张  0.61米  128点"));
        QCOMPARE(s.scanNum(), QStringLiteral("2"));

        // Full colour names the work mode, which becomes 1.
        s.setControllerColor(2);
        // Colour index 2 narrows the models to the full-colour one, and screenInfo gains a
        // work-mode line. The 128 px across at 0.64 m mean 5 mm per point, so 32 px down give 0.16
        // m.
        QCOMPARE(s.workModeIndex(), 1);
        QCOMPARE(s.slModels(), QStringList{"P5 full 64*32"});
        QCOMPARE(s.screenInfo(), QStringLiteral("单元板:P5 full 64*32\n工作模式:wm1\n"
                                                "屏宽:2张=0.64米=128点\n屏高:1张=0.16米=32点"));
        s.setWorkMode(5);
        QVERIFY(s.screenInfo().contains(QStringLiteral("工作模式:wm5\n")));
    }

    void controllerEntry()
    {
        Folder folder;
        KAVModelSelector s;
        s.setLocalPath(folder.path());
        s.setCommMode(1); // WiFi only: Beta
        // The entry is one rich-text block: the bold blue name, then colours, ports,
        // communications and load area, then the attention note in red.
        QCOMPARE(s.slController(),
                 QStringList{"<b><font color=\"blue\">Beta</font></b><br>颜色:单色,双色<br>"
                             "接口:8个12<br>通讯方式:WiFi,网口<br>带载面积:2048*16"
                             "<br><font color=\"red\">note</font>"});
        // With all communications allowed, the first visible controller is a different one, with a
        // 1024 × 16 load area.
        s.setCommMode(0);
        QVERIFY(s.slController().first().endsWith(QStringLiteral("带载面积:1024*16")));
    }

    // The communications the catalogue names in Chinese are shown in the operator's
    // language, in the list and in each controller's entry; one it does not know stays as written.
    void communicationsInTheOperatorsLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QString>("entry");
        QTest::newRow("English") << "en_US"
                                 << QStringList{"All", "WiFi", "Removable drive", "Ethernet", "4G", "Bluetooth"}
                                 << "WiFi,Ethernet";
        QTest::newRow("German") << "German"
                                << QStringList{"Alle", "WLAN", "Wechseldatenträger", "Ethernet", "4G", "Bluetooth"}
                                << "WLAN,Ethernet";
        QTest::newRow("simplified Chinese") << "zh_hans"
                                            << QStringList{"全部", "WiFi", "U盘", "网口", "4G", "蓝牙"}
                                            << "WiFi,网口";
    }
    void communicationsInTheOperatorsLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, list);
        QFETCH(QString, entry);
        QTranslator translator;
        // The translator is loaded from the test's resources under the row's name and installed
        // before setLocalPath, so that the lists are built in that language.
        QVERIFY(translator.load(QStringLiteral(":/%1.qm").arg(language)));
        QCoreApplication::installTranslator(&translator);
        Folder folder;
        KAVModelSelector s;
        s.setLocalPath(folder.path());
        const QStringList shown = s.slCommMode();
        s.setCommMode(1);
        const QStringList controllers = s.slController();
        // Both lists have already been captured, so the translator can be removed before the
        // second half, which checks an unknown name without any translation.
        QCoreApplication::removeTranslator(&translator);
        QCOMPARE(shown, list);
        QCOMPARE(controllers.size(), 1);
        // The communications line carries the translated names joined by a comma, between a colon
        // and a line break. On failure the message prints the whole entry.
        QVERIFY2(controllers.first().contains(QStringLiteral(":") + entry + QStringLiteral("<br>")),
                 qPrintable(controllers.first()));

        // a communication the program does not know is shown as the catalogue has it
        QFile small(testsupport::dataFile("catalogue/model_small.json"));
        QVERIFY(small.open(QIODevice::ReadOnly));
        QByteArray text = small.readAll();
        // The entry with id 4 is renamed to a name that no translation knows. It is last in the
        // list and must come through unchanged.
        text.replace("{\"id\": 4, \"desc\": \"蓝牙\"}", "{\"id\": 4, \"desc\": \"LoRa\"}");
        Folder other(QString(), text);
        KAVModelSelector t;
        t.setLocalPath(other.path());
        QCOMPARE(t.slCommMode().last(), QStringLiteral("LoRa"));
    }

    // A catalogue in the user's folder is anybody's file: its texts show as written in the
    // rich-text entry, so no markup of theirs (an image to load, a link) reaches the label.
    void catalogueTextsShowAsWritten()
    {
        QFile small(testsupport::dataFile("catalogue/model_small.json"));
        QVERIFY(small.open(QIODevice::ReadOnly));
        QByteArray text = small.readAll();
        // Each replacement puts markup or an entity into one catalogue text: a controller name,
        // the attention note, a port name and a communication name.
        text.replace("\"desc\": \"Beta\"", "\"desc\": \"<img src=\\\"file:///dev/zero\\\">B&amp;eta\"");
        text.replace("\"attention\": \"note\"", "\"attention\": \"<a href=\\\"http://127.0.0.1/\\\">note</a>\"");
        text.replace("{\"id\": 0, \"desc\": \"12\"}", "{\"id\": 0, \"desc\": \"<i>12</i>\"}");
        text.replace("{\"id\": 0, \"desc\": \"WiFi\"}", "{\"id\": 0, \"desc\": \"Wi<br>Fi\"}");
        Folder folder(QString(), text);
        KAVModelSelector s;
        s.setLocalPath(folder.path());
        s.setCommMode(1);
        // Every such text is HTML-escaped once in the entry, so the already-escaped ampersand
        // becomes &amp;amp;. The selector's own tags stay as markup.
        QCOMPARE(s.slController(),
                 QStringList{"<b><font color=\"blue\">&lt;img src=&quot;file:///dev/zero&quot;&gt;B&amp;amp;eta"
                             "</font></b><br>颜色:单色,双色<br>接口:8个&lt;i&gt;12&lt;/i&gt;<br>"
                             "通讯方式:Wi&lt;br&gt;Fi,网口<br>带载面积:2048*16<br><font color=\"red\">"
                             "&lt;a href=&quot;http://127.0.0.1/&quot;&gt;note&lt;/a&gt;</font>"});
    }

    void matching_data()
    {
        QTest::addColumn<int>("color");
        QTest::addColumn<int>("workMode"); // -1: as the colour choice leaves it
        QTest::addColumn<int>("model");
        // across and down are module counts; matching passes them less one, because the selector's
        // counts are zero-based.
        QTest::addColumn<int>("across");
        QTest::addColumn<int>("down");
        QTest::addColumn<int>("comm");
        QTest::addColumn<QStringList>("expected");
        // Model 0, one module each way and all communications: four controllers take a
        // single-colour 32 × 16 screen.
        QTest::newRow("1x1") << 0 << -1 << 0 << 1 << 1 << 0
                             << QStringList{"Alpha", "Beta", "Gamma", "Zeta"};
        QTest::newRow("first entry of the height") << 0 << -1 << 0 << 2 << 1 << 0
                                                   << QStringList{"Alpha", "Beta", "Zeta"};
        QTest::newRow("too wide") << 0 << -1 << 0 << 3 << 1 << 0 << QStringList{"Alpha", "Beta"};
        // Eight modules of 16 px down make 128 px. Nine rows exceed what any controller has ports
        // for, so the list is empty.
        QTest::newRow("height 128") << 0 << -1 << 0 << 1 << 8 << 0 << QStringList{"Beta", "Zeta"};
        QTest::newRow("more rows than ports") << 0 << -1 << 0 << 1 << 9 << 0 << QStringList();
        QTest::newRow("Ethernet") << 0 << -1 << 0 << 1 << 1 << 3 << QStringList{"Beta", "Gamma"};
        QTest::newRow("Bluetooth") << 0 << -1 << 0 << 1 << 1 << 5 << QStringList{"Zeta"};
        QTest::newRow("HUB08 module") << 0 << -1 << 1 << 1 << 1 << 0 << QStringList{"Alpha"};
        QTest::newRow("dual colour") << 1 << -1 << 0 << 1 << 1 << 0 << QStringList{"Alpha", "Beta"};
        // Full colour on its own sets work mode 1 (see summaries), which only Delta accepts;
        // choosing mode 0 afterwards widens the list.
        QTest::newRow("full colour, mode 1") << 2 << -1 << 0 << 1 << 1 << 0 << QStringList{"Delta"};
        QTest::newRow("full colour, mode 0") << 2 << 0 << 0 << 1 << 1 << 0
                                             << QStringList{"Delta", "Epsilon", "Zeta"};
        QTest::newRow("mode 5, wide") << 2 << 5 << 0 << 2 << 1 << 0 << QStringList{"Delta"};
        QTest::newRow("mode 5, tall") << 2 << 5 << 0 << 1 << 2 << 0 << QStringList{"Delta"};
        // With two modules down, mode 5 still leaves Delta, but mode 4 leaves none.
        QTest::newRow("mode 4, tall") << 2 << 4 << 0 << 1 << 2 << 0 << QStringList();
        QTest::newRow("full colour, 5 rows") << 2 << 0 << 0 << 1 << 5 << 0 << QStringList();
    }
    void matching()
    {
        QFETCH(int, color);
        QFETCH(int, workMode);
        QFETCH(int, model);
        QFETCH(int, across);
        QFETCH(int, down);
        QFETCH(int, comm);
        QFETCH(QStringList, expected);
        Folder folder;
        KAVModelSelector s;
        s.setLocalPath(folder.path());
        // The colour is set first, because it can change the work mode and the model list. The
        // work mode is set only when the row gives one, and the model comes after both.
        s.setControllerColor(color);
        if (workMode >= 0)
            s.setWorkMode(workMode);
        s.setModel(model);
        s.setModelCountInRow(across - 1);
        s.setModelCountInCol(down - 1);
        s.setCommMode(comm);
        QCOMPARE(controllerNames(s), expected);
        QCOMPARE(s.slController().size(), expected.size());
    }

    void controllerIndexFallsBack()
    {
        Folder folder;
        KAVModelSelector s;
        s.setLocalPath(folder.path());
        s.setController(3);
        QCOMPARE(s.controllerIndex(), 3);
        s.setModelCountInRow(1); // three controllers left
        // Two modules across leave Alpha, Beta and Zeta, so index 3 is out of range and the
        // selector falls back to 0.
        QCOMPARE(s.controllerIndex(), 0);
    }

    void signalOrder()
    {
        Folder folder;
        KAVModelSelector s;
        s.setLocalPath(folder.path());
        Recorder r(&s);

        s.setModelCountInRow(1);
        // A count change re-filters the controllers, so the list signal and the four summary texts
        // follow the count's own signal.
        QCOMPARE(r.names, (QStringList{"modelCountInRowChanged", "slControllerChanged"} + kTexts));
        r.names.clear();
        // Setting values equal to the current ones emits nothing, even when the scan type is fed
        // back its own value.
        s.setModelCountInRow(1);
        s.setCommMode(0);
        s.setScanType(s.scanType());
        QCOMPARE(r.names, QStringList());

        s.setCommMode(2);
        QCOMPARE(r.names, (QStringList{"commModeChanged", "slControllerChanged"} + kTexts));
        r.names.clear();

        QSignalSpy steps(&s, &KAVModelSelector::stepChanged);
        s.step();
        // step emits stepChanged and then both counts, without rebuilding the controller list. Its
        // arguments are model 0's module width, height and pitch: 32, 16 and 10.0.
        QCOMPARE(r.names, (QStringList{"stepChanged", "modelCountInColChanged",
                                       "modelCountInRowChanged"}));
        QCOMPARE(steps.count(), 1);
        QCOMPARE(steps.at(0).at(0).toInt(), 32);
        QCOMPARE(steps.at(0).at(1).toInt(), 16);
        QCOMPARE(steps.at(0).at(2).toDouble(), 10.0);
        r.names.clear();

        s.setControllerColor(2);
        // Colour 2 replaces the models and then selects a model, which emits setModel's sequence.
        // After a second run of the summary texts, stepChanged and the two counts close the
        // sequence.
        const QStringList setModel = QStringList{"stepChanged", "scanTypeChanged",
                                                 "scanNumChanged", "modelCountInColChanged",
                                                 "modelCountInRowChanged", "slControllerChanged"}
            + kTexts;
        QCOMPARE(r.names, (QStringList{"controllerColorChanged", "slModelsChanged",
                                       "slControllerChanged"}
                           + kTexts + setModel + kTexts
                           + QStringList{"stepChanged", "modelCountInColChanged",
                                         "modelCountInRowChanged"}));
        r.names.clear();

        // Setting the same work-mode list is silent, while a different list re-filters the
        // controllers.
        s.setSlWorkMode(s.slWorkMode());
        QCOMPARE(r.names, QStringList());
        s.setSlWorkMode({"a", "b"});
        QCOMPARE(r.names, (QStringList{"slControllerChanged"} + kTexts));
        r.names.clear();

        // A work-mode change re-filters the controllers.
        s.setWorkMode(3);
        QCOMPARE(r.names, (QStringList{"slControllerChanged"} + kTexts));
        r.names.clear();
        // Picking a controller changes only the four summary texts.
        s.setController(0);
        QCOMPARE(r.names, kTexts);
        r.names.clear();

        // A reload starts over and announces the new path last.
        Folder other;
        // Loading another catalogue resets colour, communication and counts to 0. The emission
        // starts with the work-mode list and ends with localPathChanged.
        s.setLocalPath(other.path());
        QCOMPARE(r.names.first(), QStringLiteral("slWorkModeChanged"));
        QCOMPARE(r.names.last(), QStringLiteral("localPathChanged"));
        QVERIFY(r.names.contains("controllerColorChanged"));
        QCOMPARE(s.controllerColor(), 0);
        QCOMPARE(s.commMode(), 0);
        QCOMPARE(s.modelCountInRow(), 0);
    }
};

SORVANE_TEST_MAIN(TestModelSelector)
#include "tst_modelselector.moc"
