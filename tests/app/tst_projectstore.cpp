/*
 * Exercises KAVProjectStore against real files in the application folder: group lists written and
 * read back, the single-screen file forms, refused and unreadable input, and the helpers for
 * listing, deleting and naming files. Each test builds ScreenGroup lists with makeGroup and
 * fixture screens, writes or reads through the store, and then checks two things: the returned
 * ReadOutcome, and what the read did to the caller's group list and current index. init empties
 * the top of the application folder before every test, so tests do not see each other's files. A
 * process-wide malloc/realloc hook records the largest request while watchingAllocations is set,
 * and readingTakesRoomForTheFileOnly uses it to bound the memory a read takes.
 */
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QTemporaryDir>

#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/ScreenFixtures.h"
#include "app/KAVProjectStore.h"
#include "model/KAVScreenJson.h"
#include "model/ScreenGroup.h"
#include "model/KAVPaths.h"
#include "model/KAVSettings.h"
#include "support/TestSupport.h"

// The largest block asked of the allocator while a test watches.
size_t largestAllocation = 0;
// Set only around the one call being measured. While it is false, the hooks below just forward to
// the C library.
bool watchingAllocations = false;

// These are the C library's own allocation entry points. The replacements below call them, so they
// add bookkeeping without doing any allocation themselves.
extern "C" void *__libc_malloc(size_t size);
extern "C" void *__libc_realloc(void *block, size_t size);

// Defining malloc in the test binary replaces the library's for the whole process, Qt included, so
// the buffers a read makes are seen here. Only the requested size is recorded; the block still
// comes from __libc_malloc.
extern "C" void *malloc(size_t size)
{
    if (watchingAllocations)
        largestAllocation = std::max(largestAllocation, size);
    return __libc_malloc(size);
}

// realloc is hooked as well because a buffer that grows asks for its new size here, not through
// malloc. Watching malloc alone would miss a read that enlarges one buffer step by step.
extern "C" void *realloc(void *block, size_t size)
{
    if (watchingAllocations)
        largestAllocation = std::max(largestAllocation, size);
    return __libc_realloc(block, size);
}

namespace {

using Groups = QList<ScreenGroup *>;

// Returns the indented JSON of one screen. It serves as the screen's byte-for-byte identity when a
// saved screen is compared with the one read back.
QByteArray bytesOf(const KAVScreen *screen)
{
    return KAVScreenJson::toIndentedJson(KAVScreenJson::screenToJson(screen));
}

// On failure, QVERIFY and QCOMPARE return from this helper, not from the calling test. The failure
// is still recorded, but the caller carries on after it.
void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(data), data.size());
}

// Returns an empty array for a file that cannot be opened, so a missing file compares equal to an
// empty one.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Builds a fixture screen and serializes it as a single-screen document. An edition of -1 means
// the stored edition is left unset: the screen is still built as edition 2, then mainViewEdition
// is overwritten with -1 so the JSON carries the unset value. The last two fixture arguments are
// fixed, so calls differ only in edition, colour and program count.
QJsonObject screenDocument(int edition, bool fullColor, KAVSettings *settings, int programs = 1)
{
    std::unique_ptr<KAVScreen> s(fixtures::makeScreen(settings, edition == -1 ? 2 : edition,
                                                       fullColor, programs, 2, 3));
    s->mainViewEdition = edition;
    return KAVScreenJson::writeScreenJson(s.get(), false);
}

// What the editor needs of any screen it can switch to: a first program whose first area
// holds an item unless it shows pictures. Empty when the screen has all of it.
QString notEditable(const KAVScreen *screen)
{
    // Each check returns a short reason, so a failing QVERIFY2 names the part that was missing.
    if (!screen)
        return QStringLiteral("no screen");
    if (screen->programs.isEmpty())
        return QStringLiteral("no program");
    const KAVRect *area = screen->programs.first()->firstRect();
    if (!area)
        return QStringLiteral("no area");
    if (area->type() != KAVInfo::Picture && area->infos.isEmpty())
        return QStringLiteral("no item");
    return QString();
}

// Holds a group list the way its owner does and frees it at the end.
struct GroupList
{
    // The groups are owned by this list while they are in it.
    Groups groups;
    // Mirrors the caller's selected group index, which readProjectFile rewrites.
    int current = 0;
    // Deletes whatever the list holds at the end, including groups a read put there, so tests
    // never free groups by hand. Groups a read replaced are no longer in the list; the outcome
    // keeps them until it is destroyed.
    ~GroupList() { qDeleteAll(groups); }
};

} // namespace

// Project files: the group form written and read back, the single-screen form, the file
// names and the listing, and what a read leaves for the caller to select.
class TestProjectStore : public QObject
{
    Q_OBJECT

    KAVSettings *m_settings = nullptr;
    // One JSON codec is shared by every store the tests make. Its language index is set once, in
    // initTestCase.
    std::unique_ptr<KAVScreenJson> m_json;

    // Fills all four slots with fixture screens that differ by slot. The edition is slot / 2 + 1,
    // giving 1, 1, 2, 2; the colour flag alternates 0, 1, 0, 1; there are 1 to 4 programs; and the
    // seed is seed + slot. setScreen is given no slot, so the edition and colour chosen here are
    // what place each screen. Slot 3, for example, gets edition 2, full colour, four programs and
    // seed + 3. Whatever setScreen hands back is deleted.
    ScreenGroup *makeGroup(const QString &name, const QStringList &controllers, int curIndex, quint32 seed)
    {
        auto *g = new ScreenGroup;
        g->screenName = name;
        g->usedControllerNum = controllers;
        for (int slot = 0; slot < 4; ++slot) {
            delete g->setScreen(fixtures::makeScreen(m_settings, slot / 2 + 1, slot % 2, 1 + slot, 3, seed + slot));
        }
        g->curIndex = curIndex;
        return g;
    }

private slots:
    void initTestCase()
    {
        // The settings are parented to the test object, so they live through every test and are
        // freed with it.
        m_settings = new KAVSettings(QString(), this);
        m_json.reset(new KAVScreenJson(m_settings));
        m_json->setLanguageIndex(fixtures::kLanguage);
    }

    // Runs before each test function and before each data row. Only files at the top of the folder
    // are removed, so tests that make subfolders, pipes or links remove them themselves.
    void init()
    {
        QDir folder(KAVPaths::applicationFolder());
        for (const QString &f : folder.entryList(QDir::Files))
            folder.remove(f);
    }

    // A bare name gets the .prjg suffix and the application folder prepended. A name that already
    // ends in a project suffix is taken as a path as it stands, whether absolute or relative.
    void namesAndPaths()
    {
        QCOMPARE(KAVProjectStore::projectFileName("default"), QString("default.prjg"));
        QCOMPARE(KAVProjectStore::projectPath("default"), KAVPaths::applicationFolder() + "default.prjg");
        QCOMPARE(KAVProjectStore::projectPath("/some/where/x.prjs"), QString("/some/where/x.prjs"));
        QCOMPARE(KAVProjectStore::projectPath("x.prjg"), QString("x.prjg"));
    }

    // Round trip through the group form. The first group has a non-ASCII name and two controller
    // numbers, the second has none, and each holds four differing screens.
    void savedProjectReadsBackWhole()
    {
        GroupList saved;
        saved.groups << makeGroup("Hall 大厅", {"3", "17"}, 3, 10) << makeGroup("Door", {}, 1, 20);
        QVERIFY(KAVProjectStore::writeProjectFile("default", saved.groups, true));
        const QByteArray text = readFile(KAVPaths::appFile("default.prjg"));
        // The file must be a JSON array indented by four spaces, with the controller list stored
        // as one string joined by '|'.
        QVERIFY(text.startsWith("[\n    {\n"));
        QVERIFY(text.contains("\"usedControllerNum\": \"3|17\""));

        GroupList read;
        KAVProjectStore store(*m_json);
        KAVProjectStore::ReadOutcome outcome = store.readProjectFile("default", read.groups, read.current);
        QVERIFY(outcome.found());
        QCOMPARE(outcome.form, KAVProjectStore::ReadOutcome::Groups);
        QVERIFY(!outcome.needsNewGroup && !outcome.unknownArea);
        QCOMPARE(outcome.checksumFailures, 0);
        // The true passed to writeProjectFile comes back as a showClientByGroup flag that is both
        // present and set.
        QVERIFY(outcome.hasShowClientByGroup && outcome.showClientByGroup);
        QCOMPARE(read.current, 0);
        QCOMPARE(read.groups.size(), 2);
        for (int g = 0; g < 2; ++g) {
            QCOMPARE(read.groups[g]->screenName, saved.groups[g]->screenName);
            QCOMPARE(read.groups[g]->usedControllerNum, saved.groups[g]->usedControllerNum);
            QCOMPARE(read.groups[g]->curIndex, saved.groups[g]->curIndex);
            for (int slot = 0; slot < 4; ++slot)
                QCOMPARE(bytesOf(read.groups[g]->screens[slot]), bytesOf(saved.groups[g]->screens[slot]));
        }
        // The empty controller list stayed empty, not one empty number.
        QVERIFY(read.groups[1]->usedControllerNum.isEmpty());
        // Saving what was read gives the same file.
        QVERIFY(KAVProjectStore::writeProjectFile("again", read.groups, true));
        // Byte equality shows that the writer's output depends only on the groups' content, not on
        // whether they were built in memory or read from a file.
        QCOMPARE(readFile(KAVPaths::appFile("again.prjg")), text);
    }

    // An oversized write must fail, report the failure, and leave the existing file and the folder
    // exactly as they were.
    void failedWriteKeepsTheOldFileAndSaysSo()
    {
        GroupList small;
        small.groups << makeGroup("Small", {}, 0, 1);
        QVERIFY(KAVProjectStore::writeProjectFile("default", small.groups, false));
        const QByteArray old = readFile(KAVPaths::appFile("default.prjg"));

        GroupList large;
        large.groups << makeGroup("Large", {}, 0, 2) << makeGroup("Larger", {}, 0, 3);
        // Files may not grow past the old one's size: the write fails like a full disk.
        struct rlimit saved;
        getrlimit(RLIMIT_FSIZE, &saved);
        struct rlimit limited = saved;
        limited.rlim_cur = rlim_t(old.size() + 100);
        // Going past the limit raises SIGXFSZ, whose default action ends the process. With the
        // signal ignored, the write instead fails with an error the store can see.
        auto *previous = std::signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &limited);
        const bool written = KAVProjectStore::writeProjectFile("default", large.groups, false);
        // The limit and the handler are restored before any check, so a failing QVERIFY cannot
        // leave later tests limited.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);

        QVERIFY(!written);
        QCOMPARE(readFile(KAVPaths::appFile("default.prjg")), old);
        // No second file is left in the folder: nothing the failed write made along the way
        // survives.
        QCOMPARE(QDir(KAVPaths::applicationFolder()).entryList(QDir::Files), QStringList{"default.prjg"});
        // A folder that does not exist makes the write fail at opening rather than at writing.
        QVERIFY(!KAVProjectStore::writeProjectFile("/nonexistent/folder/x.prjg", small.groups, false));

        // A text that fits the file's buffer fails as late as the buffer's write.
        QVERIFY(KAVProjectStore::writeProjectText("short", QByteArray(100, 'a')));
        // The signal handler was restored above, so SIGXFSZ is ignored again before the 150-byte
        // limit is set. That limit lets the 1000-byte text start but not finish.
        std::signal(SIGXFSZ, SIG_IGN);
        limited.rlim_cur = 150;
        setrlimit(RLIMIT_FSIZE, &limited);
        const bool shortWritten = KAVProjectStore::writeProjectText("short", QByteArray(1000, 'b'));
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
        QVERIFY(!shortWritten);
        // The earlier 100-byte content is still there after the refused text.
        QCOMPARE(readFile(KAVPaths::appFile("short.prjg")), QByteArray(100, 'a'));
    }

    // A missing file asks for a new group only when the caller has none; an existing list is left
    // as it was. The bare name and the name with its suffix both resolve to the same missing file
    // in the application folder.
    void missingFile()
    {
        KAVProjectStore store(*m_json);
        GroupList none;
        KAVProjectStore::ReadOutcome a = store.readProjectFile("nothing", none.groups, none.current);
        QVERIFY(!a.found());
        QVERIFY(a.needsNewGroup);

        GroupList one;
        one.groups << makeGroup("Kept", {}, 2, 4);
        KAVProjectStore::ReadOutcome b = store.readProjectFile("nothing.prjg", one.groups, one.current);
        QVERIFY(!b.found());
        QVERIFY(!b.needsNewGroup);
        QCOMPARE(one.groups.first()->screenName, QString("Kept"));
    }

    void unreadableFile_data()
    {
        // Each row is text that cannot be taken as a project: nothing at all, JSON cut off
        // mid-object, and valid JSON whose top level is neither an array nor an object.
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not JSON") << QByteArray("{\"Screen\": ");
        QTest::newRow("a bare number") << QByteArray("5");
    }

    void unreadableFile()
    {
        QFETCH(QByteArray, content);
        writeFile(KAVPaths::appFile("broken.prjg"), content);
        KAVProjectStore store(*m_json);
        GroupList one;
        one.groups << makeGroup("Kept", {}, 2, 4);
        KAVScreen *before = one.groups.first()->screens[2];
        KAVProjectStore::ReadOutcome outcome = store.readProjectFile("broken", one.groups, one.current);
        // Such a file still counts as found, with the Unreadable form.
        QVERIFY(outcome.found());
        QCOMPARE(outcome.form, KAVProjectStore::ReadOutcome::Unreadable);
        QVERIFY(!outcome.needsNewGroup);
        // Pointer equality shows the slot kept the very screen object it had, not merely an equal
        // one.
        QCOMPARE(one.groups.first()->screens[2], before);

        GroupList none;
        // Only a caller with no group at all is asked to make a new one.
        QVERIFY(store.readProjectFile("broken", none.groups, none.current).needsNewGroup);
    }

    // Project files that are not regular files, or larger than any project: the listing
    // leaves them out, and a read neither waits for a writer nor reads without end.
    void devicesAndGiantsAreNotRead()
    {
        const QString folder = KAVPaths::applicationFolder();
        writeFile(KAVPaths::appFile("real.prjg"), "[]");
        // The pipe, the link to a character device and the regular file one byte over the store's
        // limit are the three kinds a read must turn down. The link to a regular file must still
        // be read.
        QVERIFY(::mkfifo(QFile::encodeName(KAVPaths::appFile("pipe.prjs")).constData(), 0600) == 0);
        QVERIFY(QFile::link("/dev/zero", KAVPaths::appFile("zero.prjg")));
        QVERIFY(QFile::link(KAVPaths::appFile("real.prjg"), KAVPaths::appFile("linked.prjg")));
        QFile giant(KAVPaths::appFile("giant.prjg")); // sparse: costs no disk
        QVERIFY(giant.open(QIODevice::WriteOnly));
        QVERIFY(giant.resize(KAVProjectStore::kMaxProjectBytes + 1));
        giant.close();
        // The listing keeps the oversized file and the link to a regular file, and drops the pipe
        // and the link to /dev/zero. It filters on what a name points to, not on size.
        QCOMPARE(KAVProjectStore::savedFiles(folder),
                 (QStringList{"giant.prjg", "linked.prjg", "real.prjg"}));

        // Were the pipe opened for reading, this writer would let it go after a second.
        std::atomic<bool> done{false};
        // A read that opened the pipe for reading would block with no writer. This thread waits
        // one second, then keeps trying to open the write end without blocking. Such an open
        // succeeds only once a reader has the pipe open, so the read is released and the timing
        // check fails instead of the test hanging.
        std::thread writer([&] {
            QThread::msleep(1000);
            const QByteArray path = QFile::encodeName(KAVPaths::appFile("pipe.prjs"));
            // Makes at most 100 tries, 50 ms apart. done stops the loop early once the cases have
            // run.
            for (int i = 0; i < 100 && !done; ++i) {
                const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    (void)!::write(fd, "[]", 2);
                    ::close(fd);
                    return;
                }
                QThread::msleep(50);
            }
        });
        KAVProjectStore store(*m_json);
        struct Case { const char *name; KAVProjectStore::FileRead why; };
        for (const Case &c : {Case{"pipe.prjs", KAVProjectStore::FileRead::NotRegular},
                              Case{"zero.prjg", KAVProjectStore::FileRead::NotRegular},
                              Case{"giant.prjg", KAVProjectStore::FileRead::TooLarge}}) {
            GroupList one;
            one.groups << makeGroup("Kept", {}, 2, 4);
            ScreenGroup *kept = one.groups.first();
            QElapsedTimer clock;
            clock.start();
            KAVProjectStore::ReadOutcome outcome =
                store.readProjectFile(KAVPaths::appFile(c.name), one.groups, one.current);
            // Each refusal must come well before the writer's first attempt at one second. That
            // shows the read neither blocked on the pipe nor kept reading /dev/zero.
            QVERIFY2(clock.elapsed() < 500, c.name);
            QCOMPARE(outcome.form, KAVProjectStore::ReadOutcome::Unreadable);
            // fileRead tells why the bytes were refused, and path holds the full resolved path, so
            // the caller learns which file was turned down and why.
            QVERIFY2(outcome.fileRead == c.why, c.name);
            QCOMPARE(outcome.path, KAVPaths::appFile(c.name));
            // The list still holds just the one original group pointer.
            QCOMPARE(one.groups, Groups{kept});
        }
        // Stops the writer's loop if it is still waiting, so the join returns promptly.
        done = true;
        writer.join();

        GroupList linked;
        // A symbolic link to a regular file is followed and read like one. Its content, an empty
        // array, gives the Groups form.
        KAVProjectStore::ReadOutcome outcome = store.readProjectFile("linked.prjg", linked.groups, linked.current);
        QCOMPARE(outcome.form, KAVProjectStore::ReadOutcome::Groups);
        QVERIFY(outcome.fileRead == KAVProjectStore::FileRead::Read);
        for (const char *name : {"pipe.prjs", "zero.prjg", "giant.prjg", "linked.prjg", "real.prjg"})
            QFile::remove(KAVPaths::appFile(name));
    }

    // Reading a project takes room for what the file holds, not for the largest project
    // there may be.
    void readingTakesRoomForTheFileOnly()
    {
        // The content is 2000 bytes, so any allocation near the 1 MiB bound cannot come from the
        // file's own size.
        const QByteArray text = QByteArray("[]").repeated(1000);
        writeFile(KAVPaths::appFile("small.prjg"), text);
        // Each round resets the recorded maximum and reads the file anew.
        for (int i = 0; i < 3; ++i) {
            QByteArray bytes;
            largestAllocation = 0;
            // The hook is on only around readProjectBytes, so allocations made by the checks and
            // comparisons are not counted.
            watchingAllocations = true;
            const KAVProjectStore::FileRead read =
                KAVProjectStore::readProjectBytes(KAVPaths::appFile("small.prjg"), &bytes);
            watchingAllocations = false;
            QVERIFY(read == KAVProjectStore::FileRead::Read);
            QCOMPARE(bytes, text);
            QVERIFY2(largestAllocation < (size_t(1) << 20), qPrintable(QString::number(largestAllocation)));
        }
        QFile::remove(KAVPaths::appFile("small.prjg"));
    }

    // A damaged project is set aside beside itself, under a name that says so and that
    // no earlier one took.
    void setAsideNames()
    {
        // A fixed time makes the name predictable. It is the file's base name, then
        // '.unreadable-', the time as year-month-day and hour-minute-second, then the original
        // suffix.
        const QDateTime at(QDate(2024, 5, 1), QTime(10, 22, 33));
        const QString folder = KAVPaths::applicationFolder();
        QCOMPARE(KAVProjectStore::setAsidePath(folder + "default.prjg", at),
                 folder + "default.unreadable-20240501-102233.prjg");
        // Once that name is taken, the same time gives the same stem with '-2' placed before the
        // suffix.
        writeFile(folder + "default.unreadable-20240501-102233.prjg", "x");
        QCOMPARE(KAVProjectStore::setAsidePath(folder + "default.prjg", at),
                 folder + "default.unreadable-20240501-102233-2.prjg");
        QFile::remove(folder + "default.unreadable-20240501-102233.prjg");
    }

    void singleScreenEdition_data()
    {
        // Each row gives the file name, the edition stored in the file (-1 for none), the colour
        // flag, the edition the read must settle on, and the slot the screen must land in.
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<int>("storedEdition");
        QTest::addColumn<bool>("fullColor");
        QTest::addColumn<int>("edition");
        QTest::addColumn<int>("slot");
        // With no stored edition the suffix decides: .prjs and .prjs_d give edition 1, and .prj
        // gives edition 2. A stored edition is kept as it is. The slot follows from edition and
        // colour as in makeGroup, so edition 2 in full colour lands in slot 3.
        QTest::newRow(".prjs, edition unset") << "old.prjs" << -1 << false << 1 << 0;
        QTest::newRow(".prjs_d, edition unset") << "old.prjs_d" << -1 << true << 1 << 1;
        QTest::newRow(".prj, edition unset") << "old.prj" << -1 << false << 2 << 2;
        QTest::newRow(".prjs, professional") << "old.prjs" << 2 << true << 2 << 3;
    }

    // A single-screen file replaces only the screen in the matching slot of the current group,
    // here the second of two, and makes that slot current. The group count and the current index
    // stay the same.
    void singleScreenEdition()
    {
        QFETCH(QString, fileName);
        QFETCH(int, storedEdition);
        QFETCH(bool, fullColor);
        QFETCH(int, edition);
        QFETCH(int, slot);
        // Not in the working folder: found under the application folder.
        QVERIFY(!QFile::exists(fileName));
        writeFile(KAVPaths::appFile(fileName),
                  QJsonDocument(screenDocument(storedEdition, fullColor, m_settings)).toJson());
        KAVProjectStore store(*m_json);
        GroupList list;
        list.groups << makeGroup("One", {"5"}, 0, 6) << makeGroup("Two", {}, 0, 7);
        list.current = 1;
        // QPointer tracks whether the displaced screen gets deleted, without keeping it alive.
        QPointer<KAVScreen> displaced = list.groups[1]->screens[slot];
        KAVProjectStore::ReadOutcome outcome = store.readProjectFile(fileName, list.groups, list.current);
        QCOMPARE(outcome.form, KAVProjectStore::ReadOutcome::SingleScreen);
        QCOMPARE(list.groups.size(), 2);
        QCOMPARE(list.current, 1);
        ScreenGroup *group = list.groups[1];
        QCOMPARE(group->curIndex, slot);
        QCOMPARE(group->currentScreen()->mainViewEdition, edition);
        QCOMPARE(group->currentScreen()->programs.size(), 1);
        // The displaced screen lives, programs and all, until the outcome goes.
        QCOMPARE(outcome.retiredScreen.get(), displaced.data());
        QVERIFY(!displaced->programs.isEmpty());
        // Assigning a fresh outcome destroys the old one and the retired screen with it, which the
        // null QPointer then shows.
        outcome = KAVProjectStore::ReadOutcome();
        QVERIFY(displaced.isNull());
    }

    void singleScreenWithoutAnyGroup()
    {
        // An unset edition with full colour in a .prjs file gives edition 1, which lands in slot
        // 1.
        writeFile(KAVPaths::appFile("lone.prjs"), QJsonDocument(screenDocument(-1, true, m_settings)).toJson());
        KAVProjectStore store(*m_json);
        GroupList none;
        none.current = 0;
        KAVProjectStore::ReadOutcome outcome = store.readProjectFile("lone.prjs", none.groups, none.current);
        // With no group to receive it, the screen gets a new group built around it, with the other
        // three slots filled. The caller is therefore not asked for a new group.
        QVERIFY(!outcome.needsNewGroup);
        QCOMPARE(none.groups.size(), 1);
        QCOMPARE(none.current, 0);
        QCOMPARE(none.groups.first()->curIndex, 1);
        for (KAVScreen *s : none.groups.first()->screens)
            QVERIFY(s);
    }

    void singleScreenRefused()
    {
        QJsonObject doc = screenDocument(2, false, m_settings);
        // The checksum is computed and then made wrong by one, so the screen is refused.
        KAVScreenJson::addChecksum(doc);
        doc.insert("Checksums", doc.value("Checksums").toInt() + 1);
        writeFile(KAVPaths::appFile("bad.prjs"), QJsonDocument(doc).toJson());
        KAVProjectStore store(*m_json);
        GroupList list;
        list.groups << makeGroup("One", {}, 0, 6);
        KAVScreen *before = list.groups.first()->screens[2];
        KAVProjectStore::ReadOutcome outcome = store.readProjectFile("bad.prjs", list.groups, list.current);
        // Even though a group exists, the refused screen asks for a new group. The slot's existing
        // screen stays by pointer, and a file named ReadScreenFailed is left in the application
        // folder.
        QVERIFY(outcome.needsNewGroup);
        QCOMPARE(outcome.checksumFailures, 1);
        QCOMPARE(list.groups.first()->screens[2], before);
        QVERIFY(QFile::exists(KAVPaths::appFile("ReadScreenFailed")));
    }

    void groupElements()
    {
        // Group 1: no curIndex, two screens (slots 3, then 1): the last one read is current.
        // Group 2: skipped, no "screens". Group 3: curIndex 2 given; two screens for slot 0,
        // the second wins. Group 4: a curIndex that is no slot; a refused screen.
        QJsonObject bad = screenDocument(2, true, m_settings);
        // This arbitrary checksum does not match the screen, so the screen is refused.
        bad.insert("Checksums", 12345);
        // Three programs tell this screen apart from the first slot-0 screen of the same group.
        // The comparison below can pass only if this second one won.
        const QJsonObject second = screenDocument(1, false, m_settings, 3);
        const QJsonArray doc{
            QJsonObject{{"screenName", "first"}, {"usedControllerNum", "a||b"},
                        {"screens", QJsonArray{screenDocument(2, true, m_settings), screenDocument(1, true, m_settings)}}},
            QJsonObject{{"screenName", "skipped"}, {"curIndex", 1}},
            QJsonObject{{"curIndex", 2}, {"usedControllerNum", ""},
                        {"screens", QJsonArray{screenDocument(1, false, m_settings), second}}},
            QJsonObject{{"curIndex", 7}, {"screens", QJsonArray{screenDocument(2, false, m_settings), bad}}},
        };
        writeFile(KAVPaths::appFile("groups.prjg"), QJsonDocument(doc).toJson());

        KAVProjectStore store(*m_json);
        GroupList list;
        // Both existing groups are replaced, and the read resets the current index to the first
        // group.
        list.groups << makeGroup("old", {}, 0, 1) << makeGroup("older", {}, 0, 2);
        list.current = 1;
        KAVProjectStore::ReadOutcome outcome = store.readProjectFile("groups", list.groups, list.current);
        QCOMPARE(outcome.checksumFailures, 1);
        QCOMPARE(list.current, 0);
        QCOMPARE(list.groups.size(), 3);
        QCOMPARE(list.groups[0]->screenName, QString("first"));
        // Splitting 'a||b' on every '|' keeps the empty part between the two separators.
        QCOMPARE(list.groups[0]->usedControllerNum, (QStringList{"a", "", "b"}));
        QCOMPARE(list.groups[0]->curIndex, 1);
        // A group without a screenName takes the name a default ScreenGroup has.
        QCOMPARE(list.groups[1]->screenName, ScreenGroup().screenName);
        QVERIFY(list.groups[1]->usedControllerNum.isEmpty());
        QCOMPARE(list.groups[1]->curIndex, 2);
        // The screen written back matches the source except for its showClientByGroup key, which
        // the screen does not write out.
        QCOMPARE(bytesOf(list.groups[1]->screens[0]), KAVScreenJson::toIndentedJson(QJsonObject{{"Screen", [&] {
            QJsonObject s = second.value("Screen").toObject();
            s.remove("showClientByGroup");
            return s;
        }()}}));
        // curIndex 7 is no slot, so the current slot comes from the last screen placed, slot 2.
        // The refused screen after it changes nothing.
        QCOMPARE(list.groups[2]->curIndex, 2); // the last screen read
        // Every group holds four screens; empty slots got new default ones.
        for (ScreenGroup *g : qAsConst(list.groups)) {
            for (int slot = 0; slot < 4; ++slot) {
                QVERIFY(g->screens[slot]);
                QCOMPARE(ScreenGroup::slotOf(g->screens[slot]), slot);
            }
        }
        // Slot 3 of the last group was left empty by the refused screen, so it holds a new default
        // screen.
        QCOMPARE(list.groups[2]->screens[3]->width(), 320);
        // The outcome keeps both groups the list held before, rather than deleting them.
        QCOMPARE(outcome.retiredGroups.size(), size_t(2));
    }

    // Whatever a read makes or fills, the editor finds a program, an area and an item on
    // every screen of every group: switching to any of them must not leave it empty-handed.
    void everyScreenReadOrFilledHasAProgram_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("startWithAGroup");
        // These slots are then checked against the program a new screen gets.
        QTest::addColumn<QList<int>>("madeSlots"); // of the last group: programs the read made
        QJsonObject refused = screenDocument(2, true, m_settings);
        refused.insert("Checksums", 12345);
        // With zero programs, this screen could not be opened by the editor as read.
        const QJsonObject withoutPrograms = screenDocument(1, false, m_settings, 0);
        const auto groups = [](const QJsonArray &screens) {
            return QJsonDocument(QJsonArray{QJsonObject{{"screens", screens}}}).toJson();
        };
        // In a group file, every slot the file leaves empty is filled. A screen with no program
        // gets one, so for the bare file all four slots count as made. A refused screen's slot
        // counts as empty, and a single screen read into an existing group touches only its own
        // slot.
        QTest::newRow("slots a group file leaves empty")
            << "one.prjg" << groups({screenDocument(2, false, m_settings)}) << true
            << QList<int>{0, 1, 3};
        QTest::newRow("a screen with no program in a group")
            << "bare.prjg" << groups({withoutPrograms}) << true << QList<int>{0, 1, 2, 3};
        QTest::newRow("the slot of a refused screen")
            << "refused.prjg" << groups({screenDocument(1, true, m_settings), refused}) << true
            << QList<int>{0, 2, 3};
        QTest::newRow("a single screen with no program")
            << "bare.prjs" << QJsonDocument(withoutPrograms).toJson() << true << QList<int>{0};
        QTest::newRow("a single screen opened with no group")
            << "lone.prjs" << QJsonDocument(screenDocument(2, false, m_settings)).toJson() << false
            << QList<int>{0, 1, 3};
    }

    // Every slot of every group must pass notEditable, whatever the file's form.
    void everyScreenReadOrFilledHasAProgram()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, content);
        QFETCH(bool, startWithAGroup);
        QFETCH(QList<int>, madeSlots);
        writeFile(KAVPaths::appFile(fileName), content);
        KAVProjectStore store(*m_json);
        GroupList list;
        if (startWithAGroup)
            list.groups << makeGroup("old", {}, 0, 1);
        KAVProjectStore::ReadOutcome outcome = store.readProjectFile(fileName, list.groups, list.current);
        QVERIFY(outcome.found());
        QVERIFY(!list.groups.isEmpty());
        for (const ScreenGroup *g : qAsConst(list.groups)) {
            for (int slot = 0; slot < 4; ++slot) {
                const QString why = notEditable(g->screens[slot]);
                QVERIFY2(why.isEmpty(), qPrintable(QString("slot %1: %2").arg(slot).arg(why)));
            }
        }
        // A made program is the one a new screen gets: the simple view's first template or
        // no template in the professional view, one area filling the screen, one caption.
        for (const int slot : madeSlots) {
            // The last group is the one the read made or filled. In the single-screen row with a
            // group, slot 0 is the only screen the read touched.
            const KAVScreen *s = list.groups.last()->screens[slot];
            QCOMPARE(s->programs.size(), 1);
            const KAVProgram *p = s->programs.first();
            // Slots 0 and 1 hold edition-1 screens and slots 2 and 3 hold edition-2 screens, which
            // is what decides the expected layout index.
            QCOMPARE(p->LayoutIndex, slot < 2 ? 0 : -1);
            QCOMPARE(p->rectCount(), 1);
            QCOMPARE(p->firstRect()->geometry, QRect(0, 0, s->width(), s->height()));
            QCOMPARE(p->firstRect()->infos.size(), 1);
            QCOMPARE(p->firstRect()->infos.first()->type(), int(KAVInfo::Caption));
            QCOMPARE(p->firstRect()->infos.first()->languageIndex(), fixtures::kLanguage);
        }
    }

    // An empty array is still the group form. The old group moves to the outcome, the list is left
    // empty, and the caller is asked for a new group.
    void emptyArrayLeavesNoGroup()
    {
        writeFile(KAVPaths::appFile("empty.prjg"), "[]");
        KAVProjectStore store(*m_json);
        GroupList list;
        list.groups << makeGroup("old", {}, 0, 1);
        KAVProjectStore::ReadOutcome outcome = store.readProjectFile("empty", list.groups, list.current);
        QCOMPARE(outcome.form, KAVProjectStore::ReadOutcome::Groups);
        QVERIFY(list.groups.isEmpty());
        QVERIFY(outcome.needsNewGroup);
        QCOMPARE(outcome.retiredGroups.size(), size_t(1));
    }

    void replacedGroupsOutliveTheRead()
    {
        // What the caller still points at stays valid until it has selected anew and lets
        // the outcome go.
        GroupList saved;
        saved.groups << makeGroup("saved", {}, 2, 30);
        QVERIFY(KAVProjectStore::writeProjectFile("p", saved.groups, false));

        GroupList list;
        list.groups << makeGroup("current", {}, 2, 31);
        // These guarded pointers into the group being replaced stand for what the editor had
        // selected.
        QPointer<KAVScreen> currentScreen = list.groups.first()->currentScreen();
        QPointer<KAVProgram> currentProgram = currentScreen->programs.first();
        KAVProjectStore store(*m_json);
        {
            KAVProjectStore::ReadOutcome outcome = store.readProjectFile("p", list.groups, list.current);
            QCOMPARE(list.groups.first()->screenName, QString("saved"));
            // Inside the outcome's scope, the old screen and its program are both alive and still
            // linked.
            QVERIFY(!currentScreen.isNull() && !currentProgram.isNull());
            QCOMPARE(currentScreen->programs.first(), currentProgram.data());
        }
        // Leaving the scope destroys the outcome, and with it the retired group's screen and
        // program.
        QVERIFY(currentScreen.isNull() && currentProgram.isNull());
    }

    void unknownAreaIsReported()
    {
        QJsonObject doc = screenDocument(2, false, m_settings);
        QJsonObject s = doc.value("Screen").toObject();
        QJsonArray programs = s.value("Program").toArray();
        QJsonObject p = programs.at(0).toObject();
        // The area fields are joined with the same separator string the reader splits on, and they
        // carry a type value the reader reports as unknown.
        p.insert("Rect", QJsonArray{QJsonObject{{"para", QStringList{"12", "0,0,32,16", "0-0-0", "0-0-0", "0"}.join("-K)H(V-")}}});
        programs[0] = p;
        s.insert("Program", programs);
        doc.insert("Screen", s);
        writeFile(KAVPaths::appFile("unknown.prjg"),
                  QJsonDocument(QJsonArray{QJsonObject{{"screens", QJsonArray{screenDocument(1, false, m_settings), doc}}}}).toJson());
        KAVProjectStore store(*m_json);
        GroupList list;
        KAVProjectStore::ReadOutcome outcome = store.readProjectFile("unknown", list.groups, list.current);
        QVERIFY(outcome.unknownArea);
        // The screen and its program are still kept in slot 2. The unknown area is reported and
        // reads back as type 0.
        QCOMPARE(list.groups.first()->screens[2]->programs.first()->rect(0)->type(), 0);
    }

    void listingAndRemoving()
    {
        // init emptied the folder, so the text listing starts as an empty string.
        QCOMPARE(KAVProjectStore::savedFileText(KAVPaths::applicationFolder()), QString());
        // Only the exact lower-case suffixes .prjg, .prjs, .prj, .prjs_d and .prj_d count. A
        // longer suffix, a second suffix after one, upper case, a bare suffix used as a whole
        // name, and a directory are all left out.
        for (const char *name : {"g.prj", "a.prjg", "c.PRJG", "B.prjs", "d.json", "f.prjs_d", "e.prj_d",
                                 "h.prjgx", "prjg", "i.prjs.bak"})
            writeFile(KAVPaths::appFile(name), "[]");
        QDir(KAVPaths::applicationFolder()).mkdir("folder.prjg"); // no file: not listed
        // The order ignores letter case, so B sorts between a and e.
        const QStringList expected{"a.prjg", "B.prjs", "e.prj_d", "f.prjs_d", "g.prj"};
        QCOMPARE(KAVProjectStore::savedFiles(KAVPaths::applicationFolder()), expected);
        // savedFileText is the same list joined by the separator string.
        QCOMPARE(KAVProjectStore::savedFileText(KAVPaths::applicationFolder()), expected.join("-K)H(V-"));
        QDir(KAVPaths::applicationFolder()).rmdir("folder.prjg");

        const QString folder = KAVPaths::applicationFolder();
        // Removal works once. The second call finds nothing and returns false.
        QVERIFY(KAVProjectStore::removeSavedProjectFile(folder, "B.prjs"));
        QVERIFY(!QFile::exists(KAVPaths::appFile("B.prjs")));
        QVERIFY(!KAVProjectStore::removeSavedProjectFile(folder, "B.prjs"));
    }

    // Only a name the listing offers is deleted; paths and other files are refused.
    void removingRefusesWhatIsNotAListedProject_data()
    {
        // Each row pairs the name handed to removal with the file actually created, so the test
        // can see that file survive.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file"); // relative to the application folder
        QTest::newRow("outside the folder") << "../outside.txt" << "../outside.txt";
        QTest::newRow("a project outside the folder") << "../outside.prjg" << "../outside.prjg";
        QTest::newRow("in a subfolder") << "sub/inner.prjg" << "sub/inner.prjg";
        // This name cleans to kept.prjg, which is a real file in the folder, yet it is refused
        // because the name holds a path.
        QTest::newRow("through a subfolder") << "sub/../kept.prjg" << "kept.prjg";
        QTest::newRow("not a project kind") << "d.json" << "d.json";
        QTest::newRow("suffix in other letters") << "c.PRJG" << "c.PRJG";
        // The file goes inside the directory so that the directory exists and is not empty.
        QTest::newRow("a folder") << "folder.prjg" << "folder.prjg/inside.prjg";
        // An empty name must not resolve to the folder itself or to any file in it.
        QTest::newRow("empty") << "" << "kept.prjg";
    }

    void removingRefusesWhatIsNotAListedProject()
    {
        QFETCH(QString, name);
        QFETCH(QString, file);
        const QString folder = KAVPaths::applicationFolder();
        const QString path = QDir::cleanPath(folder + file);
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        writeFile(path, "[]");
        // After the refused call, the file and the folder holding it must both still exist. The
        // cleanup then removes the file and any subfolder made for the row.
        QVERIFY(!KAVProjectStore::removeSavedProjectFile(folder, name));
        QVERIFY(QFile::exists(path));
        QVERIFY(QFileInfo(QDir::cleanPath(folder + QFileInfo(file).path())).exists());
        QFile::remove(path);
        QDir(folder).rmdir("sub");
        QDir(folder).rmdir("folder.prjg");
    }

    void programContent()
    {
        // Two single-area programs go on a 128×64 screen: type 0 with caption text, and type 2
        // with none.
        std::unique_ptr<KAVScreen> screen(new KAVScreen(m_settings, 2, false, -1, 128, 64));
        for (int type : {0, 2}) {
            auto *program = new KAVProgram(screen.get());
            auto *area = new KAVRect(64, 32);
            area->setType(type);
            auto *item = new KAVInfo(type, 2, area);
            if (type == 0)
                item->setContent("Opening\nhours");
            area->infos << item;
            program->addRect(area);
            screen->programs << program;
        }
        // The caption's line break becomes a space, the text is prefixed with its kind and a
        // colon, and every entry ends with a space. Type 2 gives only its kind name. An index past
        // the last program, a negative index and a null screen all give an empty string.
        QCOMPARE(KAVProjectStore::programContent(screen.get(), 0), QString("rcCaption:Opening hours "));
        QCOMPARE(KAVProjectStore::programContent(screen.get(), 1), QString("rcDial "));
        QCOMPARE(KAVProjectStore::programContent(screen.get(), 2), QString());
        QCOMPARE(KAVProjectStore::programContent(screen.get(), -1), QString());
        QCOMPARE(KAVProjectStore::programContent(nullptr, 0), QString());
    }

    // Only a video item's own temporary frame in the application folder is deleted; a
    // picture item's path is its picture and stays, as does any other file.
    void removingTheVideoFrame_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("file"); // relative to the application folder
        // deleted means the file is gone afterwards; forgotten means the item's capture path is
        // cleared.
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<bool>("forgotten");
        const QString frame = "20310203040506_v.png";
        QTest::newRow("the frame of a video item") << 4 << frame << true << true;
        QTest::newRow("a picture item's imported picture") << 1 << "Download/12345.png" << false << false;
        QTest::newRow("a picture item pointing at a frame name") << 1 << frame << false << false;
        // A video item forgets any path it held, even one that is not deleted.
        QTest::newRow("a video item's path into the download folder") << 4 << "Download/12345.png" << false << true;
        QTest::newRow("a frame name in a subfolder") << 4 << "Download/" + frame << false << true;
        QTest::newRow("a frame name outside the folder") << 4 << "../" + frame << false << true;
        QTest::newRow("another file of the folder") << 4 << "default.prjg" << false << true;
    }

    void removingTheVideoFrame()
    {
        QFETCH(int, type);
        QFETCH(QString, file);
        QFETCH(bool, deleted);
        QFETCH(bool, forgotten);
        const QString folder = KAVPaths::applicationFolder();
        // The frame name is the given time written out to the second as digits, followed by
        // '_v.png', placed directly in the folder.
        QCOMPARE(KAVProjectStore::videoFramePath(folder, QDateTime(QDate(2031, 2, 3), QTime(4, 5, 6))),
                 folder + "20310203040506_v.png");
        const QString path = QDir::cleanPath(folder + file);
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        writeFile(path, "png");
        KAVInfo item(type, 12);
        item.setCaptureImagePath(path);
        KAVProjectStore::removeVideoTmpFile(&item, folder);
        QCOMPARE(!QFile::exists(path), deleted);
        QCOMPARE(item.captureImagePath().isEmpty(), forgotten);
        // Removes what is left so the next row starts clean. Subfolders made here stay, since init
        // removes only files.
        QFile::remove(path);
    }
};

// The generated .moc file is included after this line because the Q_OBJECT class is declared in
// this source file rather than a header.
SORVANE_TEST_MAIN(TestProjectStore)
#include "tst_projectstore.moc"
