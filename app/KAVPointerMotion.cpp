/*
 * Counts pointer moves over the application's windows and signals each one to QML through the
 * singleton PointerMotion. The filter sits on the application object, so it sees events sent to
 * every object.
 */
#include "app/KAVPointerMotion.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QQmlEngine>
#include <QWindow>

KAVPointerMotion::KAVPointerMotion(QObject *parent) : QObject(parent)
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

void KAVPointerMotion::registerQmlType()
{
    qmlRegisterSingletonType<KAVPointerMotion>("tool.kav.pointermotion", 1, 0, "PointerMotion",
                                               [](QQmlEngine *, QJSEngine *) -> QObject * {
                                                   return new KAVPointerMotion;
                                               });
}

bool KAVPointerMotion::eventFilter(QObject *watched, QEvent *event)
{
    // (the windows' own mouse events only: the items' copies of them come after)
    if (event->type() == QEvent::MouseMove && watched->isWindowType()) {
        const QPointF at = static_cast<QMouseEvent *>(event)->screenPos();
        // A move whose screen position equals the last counted one is ignored, so repeated events
        // at the same place emit nothing.
        if (at != m_lastAt) {
            m_lastAt = at;
            ++m_moves;
            emit moved();
        }
    }
    // The event is never consumed, so its delivery continues unchanged.
    return false;
}
