/*
 * Drives a LEDManager through edits it should refuse, or that remove the current area, and checks
 * what state survives and which signals are emitted. Each case gets a fresh manager from init,
 * built against one shared QML engine, with a wiped settings store and project file. Data-driven
 * cases pair a _data function that adds rows with a body that fetches them. Clock-like cases first
 * fix the screen at 64 x 32 and replace the layout measurement for date items through
 * useDateContent, so the sizes they need are known exactly.
 */
#include <QQmlApplicationEngine>
#include <QSignalSpy>

#include "app/LEDManager.h"
#include "model/KAVAreaLayout.h"
#include "model/KAVInfo.h"
#include "model/KAVPaths.h"
#include "model/KAVProgram.h"
#include "model/KAVRect.h"
#include "model/KAVScreen.h"
#include "support/SignalRecorder.h"
#include "support/TestSupport.h"

// Changes the editing state refuses, and changes that take away what is current: what
// stays, and what QML and the operator are told.
class TestRefusals : public QObject
{
    Q_OBJECT
    QQmlApplicationEngine engine;
    // Owned here, released in cleanup and replaced in startWithLanguage, so no case sees a manager
    // left over from another.
    std::unique_ptr<LEDManager> m;

    void startWithLanguage(int language)
    {
        // Resetting first destroys the old manager before the new one is built, so two managers
        // never exist at once against the same engine.
        m.reset();
        m.reset(new LEDManager(qobject_cast<QApplication *>(qApp), &engine, language));
    }

    // A date whose content needs 60 x 28 on a 64 x 32 screen: a border of up to 2 pixels
    // around it fits.
    void startWithALargeDate()
    {
        m->setMainViewEdition(2);
        m->setScreenWidth(64);
        m->setScreenHeight(32);
        m->clearRect();
        // The measurement must be replaced before addRect(3), because the minSize of 60 x 28
        // checked below comes from it.
        useDateContent(QSize(60, 28));
        QVERIFY(m->addRect(3));
        QCOMPARE(m->currentRect()->minSize, QSize(60, 28));
    }
    // The layout engine reports content for every date item.
    void useDateContent(QSize content)
    {
        // The previous measure function is captured by value so every item other than a date is
        // still measured as before.
        const auto drawer = m->areaLayout()->services().measure;
        m->areaLayout()->setMeasure([=](KAVInfo *item, int w, int h, int lace) {
            if (item->type() == KAVInfo::Date)
                return KAVAreaLayout::Layout{content, content};
            return drawer(item, w, h, lace);
        });
    }

private slots:
    void init()
    {
        // Settings are wiped and only this one value is written back, so no case inherits stored
        // choices from an earlier one.
        QSettings().clear();
        QSettings().setValue("isAgreeStateMent", 1);
        QFile::remove(KAVPaths::appFile("default.prjg")); // every case starts from a new project
        startWithLanguage(2);
    }
    void cleanup() { m.reset(); }

    void addedScreenIsAnnouncedWithItsSummary()
    {
        startWithLanguage(12); // the summary exists only in the two Chinese languages
        // The spy is attached before addScreen so the single emission it causes is recorded.
        QSignalSpy modify(m.get(), &LEDManager::screenGroupModify);
        m->addScreen();
        QCOMPARE(modify.count(), 1);
        QCOMPARE(modify.first().value(0).toInt(), 0);
        const QString summary = modify.first().value(1).toString();
        QVERIFY(summary.startsWith('(') && summary.endsWith(')'));
        // The summary embeds the current size as width*height, for example 320*32 with the
        // defaults checked on the next line.
        QVERIFY(summary.contains(QString("%1*%2").arg(m->screenWidth()).arg(m->screenHeight())));
        QCOMPARE(summary, QString("(SingleColor 320*32 Scan:2)")); // no translation installed
    }

    void deletingAreasLeavesAUsableSelection()
    {
        m->clearRect();
        QVERIFY(m->addRect(1)); // a picture area starts without items
        const int pictureSlot = m->rectIndex();
        // The first slot is deleted while the picture area is current, and the selection must stay
        // on the picture slot.
        m->delRect(m->currentProgram()->firstSlot());
        QCOMPARE(m->rectIndex(), pictureSlot);
        KAVInfo *shown = m->currentInfo();
        QVERIFY(shown); // the placeholder, as for any area without items
        QCOMPARE(shown->type(), 1);
        QVERIFY(m->currentRect()->infos.isEmpty());

        // Deleting the last area leaves no current area or item and sets the index to -1.
        m->delRect(pictureSlot);
        QCOMPARE(m->rectCount(), 0);
        QVERIFY(!m->currentRect());
        QVERIFY(!m->currentInfo());
        QCOMPARE(m->rectIndex(), -1);
        // nothing to act on: nothing happens
        m->refreshAreaState(true);
        m->setShowInfoIndex(0);
        m->exchangeInfo(0, 1);
        m->setRectRect(0, 0, 10, 10);
        // Even after the empty state, adding an area works, and the new area spans the whole
        // screen.
        QVERIFY(m->addRect(0));
        QCOMPARE(m->currentRect()->geometry, QRect(0, 0, m->screenWidth(), m->screenHeight()));
    }

    void movingItemsKeepsThePreviewOnTheCurrentItem()
    {
        KAVRect *area = m->currentRect();
        area->setType(1);
        area->clearInfos();
        for (int i = 0; i < 3; ++i) {
            area->infos << new KAVInfo(1, 2, area);
            area->infos.last()->setContent(QString("gif-%1-0").arg(i));
        }
        // The area and its first item are selected so that the current item is the one that moves.
        m->setShowRectIndex(m->rectIndex());
        m->setShowInfoIndex(0);
        KAVInfo *current = m->currentInfo();
        // The index follows the item rather than its position: swapping 0 and 2 moves the current
        // item to 2.
        m->exchangeInfo(0, 2);
        QCOMPARE(m->currentInfo(), current);
        QCOMPARE(area->infos.at(2), current);
        QCOMPARE(m->infoIndex(), 2);
        // The preview id is expected to end with the new index 2.
        QVERIFY(m->previewId().endsWith("-K)SP(V-2"));
        m->exchangeInfo(0, 1); // moves others only
        QCOMPARE(m->infoIndex(), 2);
        // Swapping back returns the current item to index 0.
        m->exchangeInfo(2, 0);
        QCOMPARE(m->infoIndex(), 0);
        QCOMPARE(area->infos.at(0), current);
    }

    void screenSizesOutsideTheParameterAreRefused_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("taken");
        // Only 1 to 65535 is accepted: 0, negatives, 65536 and 70000 are refused, while 65535 is
        // kept.
        QTest::newRow("width 0") << "screenWidth" << 0 << false;
        QTest::newRow("width negative") << "screenWidth" << -64 << false;
        QTest::newRow("width beyond 16 bits") << "screenWidth" << 70000 << false;
        QTest::newRow("width 16 bits") << "screenWidth" << 65535 << true;
        QTest::newRow("height 0") << "screenHeight" << 0 << false;
        QTest::newRow("height beyond 16 bits") << "screenHeight" << 65536 << false;
    }
    void screenSizesOutsideTheParameterAreRefused()
    {
        QFETCH(QString, property);
        QFETCH(int, value);
        QFETCH(bool, taken);
        const QByteArray name = property.toLatin1();
        const int before = m->property(name.constData()).toInt();
        // The leading "2" forms a signal signature as Qt's SIGNAL macro does, so the spy connects
        // to, for example, screenWidthChanged().
        QSignalSpy changed(m.get(), QByteArray("2" + name + "Changed()").constData());
        m->setProperty(name.constData(), value);
        // A refused value leaves the previous one, so width 70000 reads back as the width read
        // before the call.
        QCOMPARE(m->property(name.constData()).toInt(), taken ? value : before);
        QVERIFY(changed.count() >= 1); // a refused value is announced again, so QML shows the kept one
    }

    void controllerReplyTheScreenCannotTakeChangesNothing_data()
    {
        QTest::addColumn<QString>("para");
        // Each row spoils one field of an otherwise well-formed reply, the one its name gives.
        QTest::newRow("zero width") << "0|41|1|0|64|2,1,0|0|1|1|0|2";
        QTest::newRow("height beyond 16 bits") << "0|41|1|128|70000|2,1,0|0|1|1|0|2";
        QTest::newRow("no such turn") << "0|41|1|128|64|2,1,0|17|1|1|0|2";
        QTest::newRow("not a number") << "0|41|1|12x|64|2,1,0|0|1|1|0|2";
        QTest::newRow("empty colour type") << "0|41|1|128|64|2,1,0|0|1|1|0|";
    }
    void controllerReplyTheScreenCannotTakeChangesNothing()
    {
        QFETCH(QString, para);
        KAVScreen *before = m->currentScreen();
        // The parameter text and every area geometry are saved so the call can be shown to change
        // nothing.
        const QString text = before->paraString(true);
        QList<QRect> areas;
        // Empty slots in the program are skipped, both here and after the call.
        for (KAVRect *r : m->currentProgram()->rects)
            if (r)
                areas << r->geometry;
        // A malformed reply must leave the screen object, its parameters and every area geometry
        // as they were.
        m->setScreenSimplePara(para);
        QCOMPARE(m->currentScreen(), before);
        QCOMPARE(before->paraString(true), text);
        QList<QRect> after;
        for (KAVRect *r : m->currentProgram()->rects)
            if (r)
                after << r->geometry;
        QCOMPARE(after, areas);
        m->setScreenSimplePara("0|41|1|128|64|2,1,0|3|1|1|0|2"); // a sound reply still applies
        // The turn value 3, given where 17 was refused, is applied.
        QCOMPARE(m->currentScreen()->rotate(), 3);
        QVERIFY(m->currentScreen()->isFullColor());
    }

    void bordersAClockAreaCannotTake_data()
    {
        QTest::addColumn<QString>("target"); // "area" or "program"
        QTest::addColumn<QString>("lace");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QStringList>("refusal"); // what is emitted when refused
        QTest::addColumn<QString>("message");
        // The test expects laceHeight to report a border of 2 for the first string and 3 for the
        // second.
        const QString two = "lace-lace/02002003.bmp-1-2", three = "lace-lace/03003001.bmp-1-2";
        const QStringList area{"infoOutofArea", "rectLaceParaChanged"};
        const QStringList program{"programLaceParaChanged", "commandResult"};
        QTest::newRow("area, 2 pixels") << "area" << two << true << QStringList() << QString();
        QTest::newRow("area, 3 pixels") << "area" << three << false << area << QString();
        QTest::newRow("program, 2 pixels") << "program" << two << true << QStringList() << QString();
        QTest::newRow("program, 3 pixels") << "program" << three << false << program << "hasARectOutOfArea";
    }
    void bordersAClockAreaCannotTake()
    {
        QFETCH(QString, target);
        QFETCH(QString, lace);
        QFETCH(bool, taken);
        QFETCH(QStringList, refusal);
        QFETCH(QString, message);
        startWithALargeDate();
        // A QVERIFY failing inside the helper returns only from the helper, so the case checks for
        // failure here before going on.
        if (QTest::currentTestFailed())
            return;
        // With content of 60 x 28, a border of 2 gives 60 + 2*2 = 64 by 28 + 2*2 = 32, which fits
        // exactly, while 3 gives 66 x 34, beyond 64 x 32.
        QCOMPARE(m->laceHeight(lace), taken ? 2 : 3);
        KAVRect *date = m->currentRect();
        const QString areaLace = date->lacePara;
        const QString programLace = m->programLacePara();
        const QRect geometry = date->geometry;
        // The recorder keeps every signal in emission order, so the refusal list below is compared
        // exactly, order included.
        SignalRecorder rec(m.get());
        if (target == "area")
            m->setRectLacePara(lace);
        else
            m->setProgramLacePara(lace);
        if (!taken) {
            // A refused area border emits infoOutofArea then rectLaceParaChanged; a refused
            // program border emits programLaceParaChanged then commandResult.
            QCOMPARE(rec.names(), refusal);
            if (!message.isEmpty())
                QCOMPARE(rec.entries().last().args.value(1).toString(), message);
            QCOMPARE(date->lacePara, areaLace);
            QCOMPARE(m->programLacePara(), programLace);
            QCOMPARE(date->geometry, geometry);
            QCOMPARE(date->minSize, QSize(60, 28));
            return;
        }
        QVERIFY(!rec.names().contains("infoOutofArea"));
        QCOMPARE(rec.count("commandResult"), 0);
        if (target == "area") {
            QCOMPARE(date->lacePara, lace);
            // The minimum size grows to include the border: 60 + 2*2 = 64 wide and 28 + 2*2 = 32
            // high.
            QCOMPARE(m->rectMinWidth(), 64);
            QCOMPARE(m->rectMinHeight(), 32);
            QVERIFY(rec.count("rectMinWidthChanged") >= 1 && rec.count("rectMinHeightChanged") >= 1);
        } else {
            QCOMPARE(m->programLacePara(), lace);
        }
    }

    // A clock-like area whose content does not fit the screen is not added; the first area
    // becomes current again and the operator is told.
    void clockAreaTooLargeForTheScreen_data()
    {
        QTest::addColumn<QSize>("content");
        QTest::addColumn<bool>("added");
        QTest::newRow("as large as the screen") << QSize(64, 32) << true;
        QTest::newRow("one wider") << QSize(65, 16) << false;
        QTest::newRow("one higher") << QSize(40, 33) << false;
    }
    void clockAreaTooLargeForTheScreen()
    {
        QFETCH(QSize, content);
        QFETCH(bool, added);
        m->setMainViewEdition(2);
        m->setScreenWidth(64);
        m->setScreenHeight(32);
        m->clearRect();
        // A picture area is added first, so there is a current area, item and slot that a refusal
        // must keep.
        QVERIFY(m->addRect(1));
        const int count = m->rectCount();
        KAVRect *current = m->currentRect();
        KAVInfo *item = m->currentInfo();
        const int slot = m->rectIndex();
        // The measurement is replaced only after the picture area exists, so only the clock area
        // gets the test size.
        useDateContent(content);
        QSignalSpy result(m.get(), &LEDManager::commandResult);
        // Content of 64 x 32 equals the screen and is added, while 65 x 16 or 40 x 33 exceeds one
        // side and is refused.
        QCOMPARE(m->addRect(3), added);
        QCOMPARE(m->rectCount(), count + (added ? 1 : 0));
        if (added) {
            QVERIFY(result.isEmpty());
            QCOMPARE(m->currentRect()->minSize, content);
            return;
        }
        QCOMPARE(result.size(), 1);
        // what the content needs against what the screen offers
        QCOMPARE(result.first().value(1).toString(),
                 QString("ScreenIsToolSmallToShow\nSizeNeeded: %1 × %2; SizeAvailable: 64 × 32")
                     .arg(content.width())
                     .arg(content.height()));
        // a refused area changes nothing: the area that was current stays current
        QCOMPARE(m->rectIndex(), slot);
        QCOMPARE(m->currentRect(), current);
        QCOMPARE(m->currentInfo(), item);
    }

    void unknownAreaKindsAreRefused()
    {
        KAVRect *current = m->currentRect();
        const int count = m->rectCount();
        QSignalSpy result(m.get(), &LEDManager::commandResult);
        QSignalSpy rects(m.get(), &LEDManager::rectCountChanged);
        // Each of these kinds is refused silently, with no operator message and no change in the
        // count of areas.
        for (int type : {-1, 10, 12, 42})
            QVERIFY(!m->addRect(type));
        QCOMPARE(m->rectCount(), count);
        QCOMPARE(m->currentRect(), current);
        QVERIFY(result.isEmpty() && rects.isEmpty());
    }
};

SORVANE_NETWORK_TEST_MAIN(TestRefusals)
#include "tst_refusals.moc"
