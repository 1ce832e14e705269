#pragma once

#include <QObject>
#include <QQmlIncubationController>

class QQmlEngine;
class QQuickWindow;

// Paces the start-up loader that builds the main window behind the splash. Qt's own pacing,
// that of a window, gives the building a third of each frame of the splash and then waits
// for the next one, which leaves the processor idle for most of the start. This one builds
// in slices of the window's thread of up to sliceMs, one per turn of its event loop, so that
// the building goes at full pace and the events of the splash still come between slices.
// Once the main window stands, the engine is handed to that window's own pacing, so that
// whatever is built asynchronously later keeps to its frames.
class KAVStartupIncubation : public QObject, public QQmlIncubationController
{
    Q_OBJECT
public:
    static constexpr int kSliceMs = 50;

    explicit KAVStartupIncubation(int sliceMs = kSliceMs, QObject *parent = nullptr);

    // Makes this the engine's pacing (before the start-up document is loaded).
    void install(QQmlEngine *engine);
    // Hands the engine to the main window's own pacing, once nothing is being built; false
    // while something still is.
    static bool handOver(QQmlEngine *engine, QQuickWindow *window);
    // The end of the start, once the main window stands: the window makes the rest of its
    // parts after its first frame (its property "popupsMade" false until then), at this
    // pacing. The first key or click anywhere in the program before they stand makes them at
    // once (the window's function makePopupsNow), so that what it opens is there. When they
    // stand and nothing else is being built, the engine goes to the window's own pacing.
    static void finishStart(QQmlEngine *engine, QQuickWindow *window);

    // Hides the start-up's splash window (its function delay()) as the main window
    // ("AppTopWindow") shows, in the same turn of the event loop: the splash is modal, and a
    // main window shown under it would pass the keyboard focus it gets meanwhile to the
    // splash, and never take the keys once the splash is gone.
    static void closeSplashAsMainWindowShows(QObject *splash);

    // Whether a start is under way: from install() until the engine is handed over.
    static bool startUnderWay();

    // the slices run so far
    int slices() const { return m_slices; }

protected:
    void incubatingObjectCountChanged(int count) override;
    void timerEvent(QTimerEvent *event) override;

private:
    int m_sliceMs;
    int m_timer = 0;
    int m_slices = 0;
};
