#include "app/KAVWindowOverlay.h"

#include <QQuickItem>
#include <QQuickWindow>

KAVWindowOverlay::KAVWindowOverlay(QObject *attachee) : QObject(attachee), m_attachee(attachee)
{
    find();
}

KAVWindowOverlay *KAVWindowOverlay::qmlAttachedProperties(QObject *object)
{
    return new KAVWindowOverlay(object);
}

void KAVWindowOverlay::registerQmlType()
{
    qmlRegisterUncreatableType<KAVWindowOverlay>("tool.kav.windowoverlay", 1, 0, "WindowOverlay",
                                                 QStringLiteral("WindowOverlay is an attached property"));
}

namespace {
QQuickItem *overlayOf(QQuickWindow *window)
{
    // (a window on its way out has no content in it any more)
    QQuickItem *content = window ? window->contentItem() : nullptr;
    if (!content || content->window() != window)
        return nullptr;
    // an application window names its overlay; a plain window's popups show over its content
    if (auto *overlay = qobject_cast<QQuickItem *>(window->property("overlay").value<QObject *>()))
        return overlay;
    return content;
}
} // namespace

// Up through the objects that hold the attachee until one is in a window. Each item and
// popup passed on the way is watched: when its window changes, the search starts again.
void KAVWindowOverlay::find()
{
    for (const QMetaObject::Connection &c : qAsConst(m_watched))
        disconnect(c);
    m_watched.clear();

    QQuickWindow *window = nullptr;
    for (QObject *o = m_attachee; o && !window; o = o->parent()) {
        if (auto *w = qobject_cast<QQuickWindow *>(o)) {
            window = w;
        } else if (auto *item = qobject_cast<QQuickItem *>(o)) {
            m_watched << connect(item, &QQuickItem::windowChanged, this, &KAVWindowOverlay::find);
            window = item->window();
        } else if (o->inherits("QQuickPopup")) {
            // (a popup is no item: its window shows through its parent item, or through the
            // objects that hold it, which the loop goes on to)
            m_watched << connect(o, SIGNAL(windowChanged(QQuickWindow *)), this, SLOT(find()));
            if (auto *parentItem = qobject_cast<QQuickItem *>(o->property("parent").value<QObject *>()))
                window = parentItem->window();
        }
    }
    QQuickItem *overlay = overlayOf(window);
    if (overlay != m_overlay) {
        m_overlay = overlay;
        emit overlayChanged();
    }
}
