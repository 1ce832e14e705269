/*
 * Runs the QML engine's object building during start-up in timer-driven slices, then hands the
 * engine back to the main window's own pacing. A process-wide flag set by install and cleared by
 * handOver tells startUnderWay whether that hand-over is still pending. finishStart leaves a
 * StartFinisher on the window: it waits for "popupsMade", forces the parts at the first press or
 * key anywhere, and then retries handOver every 50 ms until nothing is being built. SplashCloser,
 * owned by the splash, watches all events until the window named "AppTopWindow" shows, then calls
 * the splash's delay().
 */
#include "app/KAVStartupIncubation.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTimerEvent>

namespace {

bool &underWay()
{
    static bool starting = false;
    return starting;
}

// Watches the program's input until the main window's parts stand, then hands the engine over.
class StartFinisher : public QObject
{
    Q_OBJECT
public:
    StartFinisher(QQmlEngine *engine, QQuickWindow *window) : QObject(window), m_engine(engine), m_window(window)
    {
        // The signal is looked up by name at run time, so the window must declare
        // popupsMadeChanged.
        connect(window, SIGNAL(popupsMadeChanged()), this, SLOT(check()));
        qApp->installEventFilter(this);
    }

public slots:
    void check()
    {
        if (!m_window->property("popupsMade").toBool())
            return;
        // The filter goes as soon as the parts stand, whether or not the hand-over succeeds.
        qApp->removeEventFilter(this);
        // (something else may still be built at this pacing: the hand-over waits for it)
        if (m_engine && !KAVStartupIncubation::handOver(m_engine, m_window)) {
            // Started once and repeating every 50 ms; deleteLater ends it with the object. When
            // the engine is already gone, the finisher just deletes itself.
            if (m_retry == 0)
                m_retry = startTimer(50);
            return;
        }
        deleteLater();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
        case QEvent::TouchBegin:
        case QEvent::TabletPress:
            if (!m_window->property("popupsMade").toBool())
                QMetaObject::invokeMethod(m_window, "makePopupsNow");
            break;
        default:
            break;
        }
        // Input is only observed and is always passed on.
        return QObject::eventFilter(watched, event);
    }
    void timerEvent(QTimerEvent *event) override
    {
        if (event->timerId() != m_retry)
            return QObject::timerEvent(event);
        check();
    }

private:
    QPointer<QQmlEngine> m_engine;
    QQuickWindow *m_window;
    int m_retry = 0;
};

// Watches the program's windows until the main window shows, then hides the splash.
class SplashCloser : public QObject
{
public:
    explicit SplashCloser(QObject *splash) : QObject(splash), m_splash(splash) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWindowType()
            && watched->objectName() == QLatin1String("AppTopWindow")) {
            qApp->removeEventFilter(this);
            if (m_splash)
                QMetaObject::invokeMethod(m_splash, "delay");
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QObject> m_splash;
};

} // namespace

void KAVStartupIncubation::closeSplashAsMainWindowShows(QObject *splash)
{
    if (splash)
        new SplashCloser(splash);
}

// The slice is at least 1 ms.
KAVStartupIncubation::KAVStartupIncubation(int sliceMs, QObject *parent)
    : QObject(parent), m_sliceMs(qMax(1, sliceMs))
{
}

void KAVStartupIncubation::install(QQmlEngine *engine)
{
    engine->setIncubationController(this);
    underWay() = true;
}

bool KAVStartupIncubation::startUnderWay()
{
    return underWay();
}

bool KAVStartupIncubation::handOver(QQmlEngine *engine, QQuickWindow *window)
{
    if (!engine || !window)
        return true;
    QQmlIncubationController *own = engine->incubationController();
    if (own && own->incubatingObjectCount() > 0)
        return false;
    engine->setIncubationController(window->incubationController());
    underWay() = false;
    return true;
}

void KAVStartupIncubation::finishStart(QQmlEngine *engine, QQuickWindow *window)
{
    if (!engine || !window)
        return;
    (new StartFinisher(engine, window))->check();
}

void KAVStartupIncubation::incubatingObjectCountChanged(int count)
{
    // a zero timer comes round once per turn of the event loop, after the events waiting
    if (count > 0 && m_timer == 0)
        m_timer = startTimer(0);
}

void KAVStartupIncubation::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timer)
        return QObject::timerEvent(event);
    ++m_slices;
    incubateFor(m_sliceMs);
    // The timer runs only while something is being built; incubatingObjectCountChanged starts it
    // again.
    if (incubatingObjectCount() == 0 && m_timer != 0) {
        killTimer(m_timer);
        m_timer = 0;
    }
}

#include "KAVStartupIncubation.moc"
