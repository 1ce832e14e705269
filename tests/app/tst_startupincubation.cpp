#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlIncubator>
#include <QQuickWindow>
#include <QTimer>

#include "app/KAVStartupIncubation.h"
#include "support/TestSupport.h"

// The pacing of what the start-up loader builds behind the splash: at full pace in slices,
// with the window's events between them, and handed to the main window's own pacing after.
class TestStartupIncubation : public QObject
{
    Q_OBJECT

    // a document of many objects with bindings, that takes several slices to build
    static QByteArray manyObjects(int n)
    {
        return "import QtQuick 2.15\nItem {\n  property int built: column.children.length\n"
               "  Column { id: column\n    Repeater { model: "
               + QByteArray::number(n) + "; Rectangle { width: index % 7; height: width + 1 } }\n  }\n}\n";
    }

private slots:
    void buildsInSlicesWithEventsBetween()
    {
        QQmlEngine engine;
        KAVStartupIncubation pacing(1);
        pacing.install(&engine);
        QCOMPARE(engine.incubationController(), &pacing);

        QQmlComponent component(&engine);
        component.setData(manyObjects(4000), QUrl());
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        QQmlIncubator incubator(QQmlIncubator::Asynchronous);
        component.create(incubator);
        QVERIFY(incubator.isLoading());

        // the window's events keep coming while the document is built
        int turns = 0;
        QTimer events;
        events.setInterval(0);
        connect(&events, &QTimer::timeout, [&] {
            if (incubator.isLoading())
                ++turns;
        });
        events.start();
        QTRY_VERIFY_WITH_TIMEOUT(incubator.isReady(), 20000);
        events.stop();

        std::unique_ptr<QObject> built(incubator.object());
        QCOMPARE(built->property("built").toInt(), 4001); // the rectangles and the repeater
        QVERIFY2(pacing.slices() > 1, qPrintable(QString::number(pacing.slices())));
        QVERIFY2(turns > 0, "no event came between the slices");
        QCOMPARE(pacing.incubatingObjectCount(), 0);
    }

    void buildsWithoutWaitingForFrames()
    {
        // no window draws: the building does not wait for frames that never come
        QQmlEngine engine;
        KAVStartupIncubation pacing;
        pacing.install(&engine);
        QQmlComponent component(&engine);
        component.setData(manyObjects(200), QUrl());
        QQmlIncubator incubator(QQmlIncubator::Asynchronous);
        component.create(incubator);
        QTRY_VERIFY_WITH_TIMEOUT(incubator.isReady(), 20000);
        delete incubator.object();
        // a small document is built in the slice it was asked in
        QCOMPARE(pacing.slices(), 1);
    }

    void handsOverToTheWindowOnceBuilt()
    {
        QQmlEngine engine;
        KAVStartupIncubation pacing;
        pacing.install(&engine);
        QQuickWindow window;
        KAVStartupIncubation::handOver(&engine, &window);
        QCOMPARE(engine.incubationController(), window.incubationController());
        // nothing to hand to
        KAVStartupIncubation::handOver(&engine, nullptr);
        QCOMPARE(engine.incubationController(), window.incubationController());
    }

    void keepsWhatIsBeingBuilt()
    {
        QQmlEngine engine;
        KAVStartupIncubation pacing(1);
        pacing.install(&engine);
        QQmlComponent component(&engine);
        component.setData(manyObjects(2000), QUrl());
        QQmlIncubator incubator(QQmlIncubator::Asynchronous);
        component.create(incubator);
        QVERIFY(incubator.isLoading());
        QQuickWindow window;
        KAVStartupIncubation::handOver(&engine, &window);
        QCOMPARE(engine.incubationController(), &pacing);
        incubator.forceCompletion();
        delete incubator.object();
    }
};

SORVANE_TEST_MAIN(TestStartupIncubation)
#include "tst_startupincubation.moc"
