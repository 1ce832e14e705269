#include "model/KAVCountdown.h"
#include "comm/KAVDeadline.h"
#include "comm/KAVExchangeQueue.h"
#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThread>

#include <atomic>
#include <memory>

// The exchange path with work that only takes time: each controller's exchanges one at a
// time, controllers side by side, a bound counted from the start of the work, a lapse told
// at once and a late answer dropped, and the next exchange of a lapsed controller held until
// the lapsed one has let go.
namespace {

// One exchange of a scenario: "A1" is the first exchange with controller A.
struct Step
{
    QString name;
    int boundMs;
    int workMs;
    // true: the work waits through the exchange's deadline (as every wait of the protocol
    // does); false: it takes its time whatever the deadline says
    bool keepsDeadline;
};

// What happened to one exchange, on the test's clock (-1: never).
struct Seen
{
    std::atomic<qint64> workStart{-1};
    std::atomic<qint64> workEnd{-1};
    qint64 done = -1;
    qint64 lapsed = -1;
    int started = 0; // started() signals with its key
    int startedBound = -1;
};

} // namespace

Q_DECLARE_METATYPE(QList<Step>)

class TestExchangeQueue : public QObject
{
    Q_OBJECT

private slots:
    void scenarios_data()
    {
        QTest::addColumn<int>("workers");
        QTest::addColumn<QList<Step>>("steps");
        // checks on the times seen, each "X.event op Y.event [+ ms]" or "X.event op ms"
        // (events: workStart, workEnd, done, lapsed; "never" for an event that must not come)
        QTest::addColumn<QStringList>("checks");

        QTest::newRow("an answer in time") << 4 << QList<Step>{{"A1", 2000, 100, true}}
                                           << QStringList{"A1.done >= A1.workEnd", "A1.lapsed never",
                                                          "A1.done <= 1500"};
        QTest::newRow("a lapse told at its bound, never before, and the late answer dropped")
            << 4 << QList<Step>{{"A1", 500, 1500, false}}
            << QStringList{"A1.lapsed >= 500", "A1.lapsed <= 800", "A1.done never"};
        QTest::newRow("work that keeps its deadline lets go of the card at the bound")
            << 4 << QList<Step>{{"A1", 400, 10000, true}}
            << QStringList{"A1.lapsed >= 400", "A1.workEnd <= 1200", "A1.done never"};
        QTest::newRow("the next exchange with a lapsed card waits until it has let go")
            << 4 << QList<Step>{{"A1", 300, 1200, false}, {"A2", 2000, 50, true}}
            << QStringList{"A1.lapsed <= 700", "A2.workStart >= A1.workEnd", "A2.done >= A2.workEnd",
                           "A2.lapsed never"};
        QTest::newRow("one card's exchanges one at a time, in the order asked")
            << 4 << QList<Step>{{"A1", 3000, 300, true}, {"A2", 3000, 300, true}, {"A3", 3000, 50, true}}
            << QStringList{"A2.workStart >= A1.workEnd", "A3.workStart >= A2.workEnd", "A3.done >= A3.workEnd"};
        QTest::newRow("a full pool does not start a bound")
            << 1 << QList<Step>{{"B1", 3000, 900, true}, {"C1", 400, 100, true}}
            << QStringList{"C1.workStart >= B1.workEnd", "C1.done >= C1.workEnd", "C1.lapsed never"};
        QTest::newRow("exchanges of two cards side by side")
            << 4 << QList<Step>{{"A1", 3000, 700, true}, {"B1", 3000, 700, true}}
            << QStringList{"B1.workStart <= A1.workStart + 300", "A1.done <= 1400", "B1.done <= 1400"};
        QTest::newRow("a silent card holds no other card's command")
            << 4 << QList<Step>{{"A1", 3000, 10000, true}, {"B1", 3000, 50, true}}
            << QStringList{"B1.done <= 1000", "B1.done <= A1.workEnd", "A1.lapsed >= 3000"};
    }
    void scenarios()
    {
        QFETCH(int, workers);
        QFETCH(QList<Step>, steps);
        QFETCH(QStringList, checks);
        auto queue = std::make_unique<KAVExchangeQueue>(nullptr, workers);
        QMap<QString, std::shared_ptr<Seen>> seen;
        QElapsedTimer clock;
        clock.start();
        // a card's exchanges start in the order asked: its n-th start is its n-th exchange
        QMap<QString, int> starts;
        connect(queue.get(), &KAVExchangeQueue::started, this, [&seen, &starts](const QString &key, int boundMs) {
            const std::shared_ptr<Seen> s = seen.value(key + QString::number(++starts[key]));
            if (s) {
                ++s->started;
                s->startedBound = boundMs;
            }
        });
        for (const Step &step : steps) {
            auto s = std::make_shared<Seen>();
            seen.insert(step.name, s);
            KAVExchangeQueue::Exchange e;
            e.key = step.name.left(1);
            e.whom = "card " + e.key;
            e.boundMs = step.boundMs;
            const int workMs = step.workMs;
            const bool keeps = step.keepsDeadline;
            e.work = [s, &clock, workMs, keeps]() -> KAVExchangeQueue::Done {
                s->workStart = clock.elapsed();
                if (keeps)
                    KAVDeadline::pause(workMs);
                else
                    QThread::msleep(ulong(workMs));
                s->workEnd = clock.elapsed();
                return [s, &clock] { s->done = clock.elapsed(); };
            };
            e.lapsed = [s, &clock] { s->lapsed = clock.elapsed(); };
            queue->run(std::move(e));
        }
        QVERIFY(queue->waiting());
        QVERIFY(queue->settle(30000));
        QVERIFY(!queue->waiting());

        auto at = [&seen](const QString &name, const QString &event) -> qint64 {
            const std::shared_ptr<Seen> s = seen.value(name);
            if (!s)
                return -2;
            if (event == "workStart")
                return s->workStart;
            if (event == "workEnd")
                return s->workEnd;
            if (event == "done")
                return s->done;
            return s->lapsed;
        };
        QStringList times;
        for (auto it = seen.cbegin(); it != seen.cend(); ++it)
            times << QString("%1: work %2-%3 done %4 lapsed %5")
                         .arg(it.key())
                         .arg(it.value()->workStart)
                         .arg(it.value()->workEnd)
                         .arg(it.value()->done)
                         .arg(it.value()->lapsed);
        const QString told = times.join("; ");
        for (const QString &check : checks) {
            const QStringList p = check.split(' ');
            const QStringList left = p.at(0).split('.');
            const qint64 a = at(left.at(0), left.at(1));
            if (p.at(1) == "never") {
                QVERIFY2(a == -1, qPrintable(check + " — " + told));
                continue;
            }
            QVERIFY2(a >= 0, qPrintable(check + " — " + told));
            qint64 b;
            if (p.at(2).contains('.')) {
                const QStringList right = p.at(2).split('.');
                b = at(right.at(0), right.at(1));
                QVERIFY2(b >= 0, qPrintable(check + " — " + told));
                if (p.size() > 4)
                    b += p.at(4).toLongLong();
            } else {
                b = p.at(2).toLongLong();
            }
            const bool ok = p.at(1) == ">=" ? a >= b : a <= b;
            QVERIFY2(ok, qPrintable(check + " — " + told));
        }
        // every exchange whose work started was announced once, with its bound
        for (const Step &step : steps) {
            const std::shared_ptr<Seen> s = seen.value(step.name);
            QCOMPARE(s->started, 1);
            QCOMPARE(s->startedBound, step.boundMs);
        }
    }

    // The bound's countdown: whole seconds left, rounded up, told when they change; the end
    // never before the deadline.
    void countdown()
    {
        KAVCountdown c;
        QSignalSpy seconds(&c, &KAVCountdown::secondChanged);
        QSignalSpy expired(&c, &KAVCountdown::expired);
        QElapsedTimer clock;
        clock.start();
        c.start(2500);
        QCOMPARE(c.secondsLeft(), 3);
        QVERIFY(expired.wait(10000));
        QVERIFY2(clock.elapsed() >= 2500, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(seconds.count(), 2); // 3 → 2 → 1; the end is told by expired()
        QVERIFY(!c.running());
    }

    // Closing the path (the program quits): what is queued never runs, and what runs lets go
    // at once.
    void closing()
    {
        auto queue = std::make_unique<KAVExchangeQueue>(nullptr, 1);
        std::atomic_int ran{0};
        std::atomic<qint64> held{-1};
        QElapsedTimer clock;
        KAVExchangeQueue::Exchange first;
        first.key = "A";
        first.whom = "card A";
        first.boundMs = 60000;
        first.work = [&ran, &held, &clock]() -> KAVExchangeQueue::Done {
            ++ran;
            KAVDeadline::pause(60000);
            held = clock.elapsed();
            return {};
        };
        queue->run(first);
        for (const QString key : {"A", "B"}) {
            KAVExchangeQueue::Exchange e;
            e.key = key;
            e.whom = "card " + key;
            e.boundMs = 60000;
            e.work = [&ran]() -> KAVExchangeQueue::Done {
                ++ran;
                return {};
            };
            queue->run(e);
        }
        QTRY_COMPARE(ran.load(), 1);
        QCOMPARE(queue->queued(), 2);
        clock.start();
        queue.reset();
        QCOMPARE(ran.load(), 1);
        QVERIFY2(held >= 0 && held < 1000, qPrintable(QString::number(held)));
    }
};

QTEST_GUILESS_MAIN(TestExchangeQueue)
#include "tst_exchangequeue.moc"
