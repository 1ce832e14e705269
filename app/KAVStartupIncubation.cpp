#include "app/KAVStartupIncubation.h"

#include <QQmlEngine>
#include <QQuickWindow>
#include <QTimerEvent>

KAVStartupIncubation::KAVStartupIncubation(int sliceMs, QObject *parent)
    : QObject(parent), m_sliceMs(qMax(1, sliceMs))
{
}

void KAVStartupIncubation::install(QQmlEngine *engine)
{
    engine->setIncubationController(this);
}

void KAVStartupIncubation::handOver(QQmlEngine *engine, QQuickWindow *window)
{
    if (!engine || !window)
        return;
    QQmlIncubationController *own = engine->incubationController();
    if (own && own->incubatingObjectCount() > 0)
        return;
    engine->setIncubationController(window->incubationController());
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
    if (incubatingObjectCount() == 0 && m_timer != 0) {
        killTimer(m_timer);
        m_timer = 0;
    }
}
