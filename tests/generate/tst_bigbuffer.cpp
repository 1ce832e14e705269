#include "generate/BigBuffer.h"
#include "generate/PagesAhead.h"

#include <QtTest>

#include <cstdint>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

// The large buffers of a generation: room taken ahead keeps what was written and grows
// without losing it; a request past what can be taken ahead is not an error.
class TestBigBuffer : public QObject
{
    Q_OBJECT
private slots:
    void roomKeepsBytes_data();
    void roomKeepsBytes();
    void hugeRequests();
    void keptRoom_data();
    void keptRoom();
    void largestRoomsKept();
    void pagesMadeAheadOfTheWriter();
};

void TestBigBuffer::roomKeepsBytes_data()
{
    QTest::addColumn<int>("written");
    QTest::addColumn<int>("more");
    QTest::newRow("room enough") << 1000 << 100;
    QTest::newRow("moves, small") << 5000 << 70000;
    QTest::newRow("moves past 2 MiB stretches") << (3 << 20) + 17 << (5 << 20);
}

void TestBigBuffer::roomKeepsBytes()
{
    QFETCH(int, written);
    QFETCH(int, more);
    QByteArray b;
    BigBuffer::reserve(b, 4096);
    QVERIFY(b.capacity() >= 4096);
    QByteArray expected;
    for (int i = 0; i < written; ++i)
        expected.append(char(i * 7 + i / 251));
    b.append(expected);
    BigBuffer::ensureRoom(b, more);
    QCOMPARE(b, expected);
    QVERIFY(b.capacity() - b.size() >= more);
    // emptied with resize(0), the room stays for the next run
    const int room = b.capacity();
    b.resize(0);
    QCOMPARE(b.capacity(), room);
    // the room is writable to its end
    b.resize(room);
    b[room - 1] = 'x';
    QCOMPARE(b.at(room - 1), 'x');
}

void TestBigBuffer::hugeRequests()
{
    // Estimates of long videos can pass what an array holds: the room is capped, the
    // buffer stays usable and grows as arrays do.
    QByteArray b("abc");
    BigBuffer::reserve(b, qsizetype(6) << 30);
    QCOMPARE(b, QByteArray("abc"));
    BigBuffer::ensureRoom(b, qsizetype(5) << 30);
    QCOMPARE(b, QByteArray("abc"));
    b.append(QByteArray(1 << 20, 'z'));
    QCOMPARE(b.size(), 3 + (1 << 20));
}

// Whatever rooms an earlier case left are taken away first.
static void dropKeptRoom()
{
    for (;;) {
        QByteArray drop;
        BigBuffer::take(drop, 0);
        if (drop.capacity() == 0)
            return;
    }
}

void TestBigBuffer::keptRoom_data()
{
    QTest::addColumn<qsizetype>("room");
    QTest::addColumn<bool>("shared");
    QTest::addColumn<bool>("kept");
    const qsizetype most = BigBuffer::keptRoomBytes();
    QTest::newRow("a run's room") << (qsizetype(64) << 20) << false << true;
    QTest::newRow("the most taken ahead") << most << false << true;
    QTest::newRow("a small room") << qsizetype(70000) << false << true;
    QTest::newRow("larger than is kept") << most + 4096 << false << false;
    QTest::newRow("still shared") << qsizetype(70000) << true << false;
}

void TestBigBuffer::keptRoom()
{
    QFETCH(qsizetype, room);
    QFETCH(bool, shared);
    QFETCH(bool, kept);
    dropKeptRoom();
    QByteArray run;
    if (room > BigBuffer::keptRoomBytes())
        run.reserve(int(room)); // grown past the room taken ahead, as arrays grow
    else
        BigBuffer::take(run, room);
    const int capacity = run.capacity();
    QVERIFY(capacity >= room);
    run.append(QByteArray(5000, 'p'));
    const QByteArray other = shared ? run : QByteArray();
    const char *where = run.constData();
    BigBuffer::keep(run);
    QVERIFY(run.isEmpty());
    if (shared)
        QCOMPARE(other, QByteArray(5000, 'p'));

    // the next run asks for less than the room: it gets the kept room, empty, or fresh room
    QByteArray next;
    QCOMPARE(BigBuffer::take(next, 4096), kept);
    QVERIFY(next.isEmpty());
    if (kept) {
        QCOMPARE(next.constData(), where);
        QCOMPARE(next.capacity(), capacity);
    } else {
        QCOMPARE(next.capacity(), 4096);
    }
    next.append("written again");
    QCOMPARE(next, QByteArray("written again"));
    // a run that asks for more than the kept room takes fresh room and leaves the kept one
    const int keptCapacity = next.capacity();
    BigBuffer::keep(next);
    if (keptCapacity >= BigBuffer::keptRoomBytes())
        return; // no more is taken ahead
    QByteArray larger;
    BigBuffer::take(larger, qsizetype(keptCapacity) + 1);
    QVERIFY(larger.capacity() > keptCapacity);
    QByteArray after;
    BigBuffer::take(after, 0);
    QCOMPARE(after.capacity(), keptCapacity);
}

void TestBigBuffer::largestRoomsKept()
{
    dropKeptRoom();
    for (int room : {70000, 100000, 80000, 110000, 90000}) {
        QByteArray run;
        BigBuffer::reserve(run, room);
        BigBuffer::keep(run);
    }
    QList<int> taken;
    for (;;) {
        QByteArray next;
        BigBuffer::take(next, 0);
        if (next.capacity() == 0)
            break;
        taken << next.capacity();
    }
    std::sort(taken.begin(), taken.end());
    QCOMPARE(taken, (QList<int>{80000, 90000, 100000, 110000}));
}

#ifdef Q_OS_LINUX
// Whether every page of the bytes from..from+bytes is in memory.
static bool resident(const char *from, qsizetype bytes)
{
    constexpr std::uintptr_t page = 4096;
    const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(from) & ~(page - 1);
    const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(from) + std::uintptr_t(bytes);
    std::vector<unsigned char> in((end - begin + page - 1) / page);
    if (::mincore(reinterpret_cast<void *>(begin), end - begin, in.data()) != 0)
        return false;
    return std::all_of(in.begin(), in.end(), [](unsigned char c) { return c & 1; });
}
#endif

void TestBigBuffer::pagesMadeAheadOfTheWriter()
{
#ifdef Q_OS_LINUX
    if (!PagesAhead::available())
        QSKIP("this system does not make pages on request");
    // The helper makes pages past what the writer has written, the room's first stretch
    // too, and whatever the two threads do in which order, the bytes are the writer's.
    dropKeptRoom();
    QByteArray room;
    BigBuffer::reserve(room, qsizetype(12) << 20, BigBuffer::Head::Later);
    QByteArray expected;
    auto write = [&room, &expected](qsizetype bytes) {
        for (qsizetype i = 0; i < bytes; ++i) {
            const char c = char((expected.size() * 131) >> 7);
            room.append(c);
            expected.append(c);
        }
    };
    {
        PagesAhead pages;
        write(100000);
        pages.follow(0, room);
        // at least 1 MiB ahead, on to the next 2 MiB boundary
        QTRY_VERIFY(resident(room.constData(), room.size() + (1 << 20)));
        QCOMPARE(room, expected);
        // written while the helper makes the pages just ahead
        for (int i = 0; i < 40; ++i) {
            write(150000);
            pages.follow(0, room);
        }
        QTRY_VERIFY(resident(room.constData() + room.size(), qsizetype(1) << 20));
        // a room that moved is followed from where its bytes end
        BigBuffer::ensureRoom(room, qsizetype(20) << 20);
        const char *moved = room.constData();
        pages.follow(0, room);
        for (int i = 0; i < 10; ++i) {
            write(150000);
            pages.follow(0, room);
        }
        QCOMPARE(room.constData(), moved);
        QTRY_VERIFY(resident(room.constData() + room.size(), qsizetype(1) << 20));
    }
    QCOMPARE(room, expected);
    // nothing is made past the room
    QByteArray small;
    small.reserve(5000);
    small.append("abc");
    PagesAhead pages;
    pages.follow(1, small);
    pages.follow(PagesAhead::kRooms, small); // no such room: ignored
    QCOMPARE(small, QByteArray("abc"));
#else
    QSKIP("pages are made on request on Linux only");
#endif
}

QTEST_GUILESS_MAIN(TestBigBuffer)
#include "tst_bigbuffer.moc"
