#pragma once

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QStringList>

#include "support/TestSupport.h"

class KAVInfo;
class KAVRect;
class KAVScreen;

namespace testsupport {

// Registers the program's four built-in fonts (once per process) and returns their
// families in the program's order. Text pixel tests draw with these, never a system font.
const QStringList &registerBuiltInFonts();

// Runs a peer of tests/peers with the system's python3, which has the imaging library
// (python3-pil) that image peers read and write PNG files with. ok as for runPeer.
QByteArray runPillowPeer(const QString &script, const QStringList &args, const QByteArray &input,
                         bool *ok);

// What the drawer makes of one item of an area on a screen, arranged for the given
// rotation mode the way the generator lays its frames out (32-bit ARGB). drawnOn is the
// screen the run draws on when it is not screen (a double-sided portrait screen's doubled
// copy, whose areas lie below the screen's own height).
QImage drawnAreaFrames(KAVScreen *screen, KAVRect *area, KAVInfo *item, int mode,
                       const KAVScreen *drawnOn = nullptr);

// Holds the program's clock at one moment for as long as it lives.
class FixedClock
{
public:
    explicit FixedClock(const QDateTime &moment);
    ~FixedClock();
    void set(const QDateTime &moment);
    FixedClock(const FixedClock &) = delete;
    FixedClock &operator=(const FixedClock &) = delete;
};

// Queues the random numbers the program draws next; forgets those left over when it goes.
class QueuedRandom
{
public:
    explicit QueuedRandom(const QList<quint32> &numbers);
    ~QueuedRandom();
    QueuedRandom(const QueuedRandom &) = delete;
    QueuedRandom &operator=(const QueuedRandom &) = delete;
};

} // namespace testsupport

// The main of render tests: the application as for every test, and the built-in fonts
// registered before the first test function runs.
#define SORVANE_RENDER_TEST_MAIN(TestObject)                                                \
    int main(int argc, char **argv)                                                        \
    {                                                                                      \
        QApplication app(argc, argv);                                                      \
        testsupport::initTestApplication();                                                \
        if (testsupport::registerBuiltInFonts().size() != 4) {                             \
            fprintf(stderr, "the built-in fonts could not be registered\n");              \
            return 1;                                                                      \
        }                                                                                  \
        TestObject tc;                                                                     \
        QTEST_SET_MAIN_SOURCE_PATH                                                         \
        return QTest::qExec(&tc, argc, argv);                                              \
    }
