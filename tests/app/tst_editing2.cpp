/*
 * Qt tests that drive one LEDManager, built fresh for each case on a shared QML engine, and check
 * the state and signals it leaves behind. Before every case, init clears the settings, sets the
 * statement-agreement flag and removes the default project file. The cases cover adding a screen,
 * deleting areas, reordering an area's items, refusing screen sizes outside 1 to 65535, ignoring
 * controller replies the screen cannot take, and refusing unknown area kinds.
 */
#include <QQmlApplicationEngine>
#include <QSignalSpy>

#include "app/LEDManager.h"
#include "model/KAVInfo.h"
#include "model/KAVPaths.h"
#include "model/KAVProgram.h"
#include "model/KAVRect.h"
#include "model/KAVScreen.h"
#include "support/TestSupport.h"

// The editing state after deletions, moves and refused values: what stays current, what
// QML is told.
class TestEditing2 : public QObject
{
    Q_OBJECT
    QQmlApplicationEngine engine;
    // Owned manager; cleanup resets it so nothing outlives a case.
    std::unique_ptr<LEDManager> m;

    void startWithLanguage(int language)
    {
        // The old manager is destroyed before the new one is built, so two managers never share
        // the engine at once.
        m.reset();
        m.reset(new LEDManager(qobject_cast<QApplication *>(qApp), &engine, language));
    }

private slots:
    void init()
    {
        QSettings().clear();
        QSettings().setValue("isAgreeStateMent", 1);
        QFile::remove(KAVPaths::appFile("default.prjg")); // every case starts from a new project
        startWithLanguage(2);
    }
    void cleanup() { m.reset(); }

    void addedScreenIsAnnouncedWithItsSummary()
    {
        startWithLanguage(12); // the summary exists only in the two Chinese languages
        QSignalSpy modify(m.get(), &LEDManager::screenGroupModify);
        m->addScreen();
        QCOMPARE(modify.count(), 1);
        // Argument 0 is the screen's index, argument 1 its summary text.
        QCOMPARE(modify.first().value(0).toInt(), 0);
        const QString summary = modify.first().value(1).toString();
        QVERIFY(summary.startsWith('(') && summary.endsWith(')'));
        QVERIFY(summary.contains(QString("%1*%2").arg(m->screenWidth()).arg(m->screenHeight())));
        // The width and height checked just above, 320 and 32, are the ones that appear in this
        // expected text.
        QCOMPARE(summary, QString("(SingleColor 320*32 Scan:2)")); // no translation installed
    }

    void deletingAreasLeavesAUsableSelection()
    {
        m->clearRect();
        QVERIFY(m->addRect(1)); // a picture area starts without items
        const int pictureSlot = m->rectIndex();
        // Deleting the other area must leave the picture area current at the same slot number:
        // slots are not renumbered after a deletion.
        m->delRect(m->currentProgram()->firstSlot());
        QCOMPARE(m->rectIndex(), pictureSlot);
        KAVInfo *shown = m->currentInfo();
        QVERIFY(shown); // the placeholder, as for any area without items
        QCOMPARE(shown->type(), 1);
        QVERIFY(m->currentRect()->infos.isEmpty());

        // Once the last area is gone, the current area and item are both null and the index reads
        // -1.
        m->delRect(pictureSlot);
        QCOMPARE(m->rectCount(), 0);
        QVERIFY(!m->currentRect());
        QVERIFY(!m->currentInfo());
        QCOMPARE(m->rectIndex(), -1);
        // nothing to act on: nothing happens
        m->refreshAreaState(true);
        // Each of these calls has no current area or item to act on and must return without effect
        // or crash.
        m->setShowInfoIndex(0);
        m->exchangeInfo(0, 1);
        m->setRectRect(0, 0, 10, 10);
        QVERIFY(m->addRect(0));
        // In an empty program, a new area covers the whole screen.
        QCOMPARE(m->currentRect()->geometry, QRect(0, 0, m->screenWidth(), m->screenHeight()));
    }

    void movingItemsKeepsThePreviewOnTheCurrentItem()
    {
        KAVRect *area = m->currentRect();
        area->setType(1);
        area->clearInfos();
        for (int i = 0; i < 3; ++i) {
            // The items are put straight into the area's list, so setShowRectIndex and
            // setShowInfoIndex are needed to make the manager pick them up.
            area->infos << new KAVInfo(1, 2, area);
            area->infos.last()->setContent(QString("gif-%1-0").arg(i));
        }
        m->setShowRectIndex(m->rectIndex());
        m->setShowInfoIndex(0);
        KAVInfo *current = m->currentInfo();
        // Swapping positions 0 and 2 carries the current item with it, so the index follows it to
        // 2 and the preview id ends in that index.
        m->exchangeInfo(0, 2);
        QCOMPARE(m->currentInfo(), current);
        QCOMPARE(area->infos.at(2), current);
        QCOMPARE(m->infoIndex(), 2);
        QVERIFY(m->previewId().endsWith("-K)SP(V-2"));
        // Neither swapped position holds the current item, so its index stays at 2.
        m->exchangeInfo(0, 1); // moves others only
        QCOMPARE(m->infoIndex(), 2);
        m->exchangeInfo(2, 0);
        QCOMPARE(m->infoIndex(), 0);
        QCOMPARE(area->infos.at(0), current);
    }

    void screenSizesOutsideTheParameterAreRefused_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("taken");
        // Accepted range is 1 to 65535; 65535 must be taken, while 0, negatives, 65536 and 70000
        // are refused.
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
        const int sent = m->sentScanParas().size();
        // The "2" prefix is the code Qt's SIGNAL macro puts before a signal signature, so the spy
        // can be built from a name chosen at run time.
        QSignalSpy changed(m.get(), QByteArray("2" + name + "Changed()").constData());
        m->setProperty(name.constData(), value);
        QCOMPARE(m->property(name.constData()).toInt(), taken ? value : before);
        QVERIFY(changed.count() >= 1); // a refused value is announced again, so QML shows the kept one
        // Only a value that is taken adds one entry to the list of sent scan parameters.
        QCOMPARE(m->sentScanParas().size(), sent + (taken ? 1 : 0));
    }

    void controllerReplyTheScreenCannotTakeChangesNothing_data()
    {
        QTest::addColumn<QString>("para");
        // Each row spoils one field of an otherwise sound reply, so the screen, its parameter text
        // and every area's geometry must stay exactly as they were.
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
        const QString text = before->paraString(true);
        QList<QRect> areas;
        for (KAVRect *r : m->currentProgram()->rects)
            if (r)
                areas << r->geometry;
        m->setScreenSimplePara(para);
        QCOMPARE(m->currentScreen(), before);
        QCOMPARE(before->paraString(true), text);
        QList<QRect> after;
        for (KAVRect *r : m->currentProgram()->rects)
            if (r)
                after << r->geometry;
        QCOMPARE(after, areas);
        // This reply differs from the rows above only in carrying valid fields, and it must change
        // the rotation to 3 and make the screen full colour.
        m->setScreenSimplePara("0|41|1|128|64|2,1,0|3|1|1|0|2"); // a sound reply still applies
        QCOMPARE(m->currentScreen()->rotate(), 3);
        QVERIFY(m->currentScreen()->isFullColor());
    }

    void unknownAreaKindsAreRefused()
    {
        KAVRect *current = m->currentRect();
        const int count = m->rectCount();
        QSignalSpy result(m.get(), &LEDManager::commandResult);
        QSignalSpy rects(m.get(), &LEDManager::rectCountChanged);
        // Each kind is refused without emitting a command result or a change in area count, and
        // the current area stays the same.
        for (int type : {-1, 10, 12, 42})
            QVERIFY(!m->addRect(type));
        QCOMPARE(m->rectCount(), count);
        QCOMPARE(m->currentRect(), current);
        QVERIFY(result.isEmpty() && rects.isEmpty());
    }
};

SORVANE_NETWORK_TEST_MAIN(TestEditing2)
#include "tst_editing2.moc"
