#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml>

// The overlay of the window that holds an object: the parent a popup takes so that it opens
// wherever it is declared. QML reads it as the attached property WindowOverlay.overlay
// (import tool.kav.windowoverlay 1.0).
//
// The controls' own attached overlay follows the popup's window, which a popup knows only
// through its parent: bound to it, a popup declared inside another popup that has not opened
// yet finds no window, and once that binding is evaluated again (a change of language
// evaluates every binding) its parent stays empty for good. This one is found through the
// objects that hold the attachee (its QObject parents, items and popups alike), which stand
// in the window from the start, and it follows their windows.
class KAVWindowOverlay : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QQuickItem *overlay READ overlay NOTIFY overlayChanged)
public:
    explicit KAVWindowOverlay(QObject *attachee);
    static KAVWindowOverlay *qmlAttachedProperties(QObject *object);
    static void registerQmlType();

    // The window's overlay (an application window's own; the content item of a plain window);
    // null while nothing that holds the attachee is in a window.
    QQuickItem *overlay() const { return m_overlay; }

signals:
    void overlayChanged();

private slots:
    void find();

private:

    QObject *m_attachee;
    QPointer<QQuickItem> m_overlay;
    QList<QMetaObject::Connection> m_watched;
};

QML_DECLARE_TYPEINFO(KAVWindowOverlay, QML_HAS_ATTACHED_PROPERTIES)
