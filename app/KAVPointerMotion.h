#pragma once

#include <QObject>
#include <QPointF>

// How often the pointer has moved over the program's windows, for QML as the singleton
// PointerMotion (import tool.kav.pointermotion 1.0). A move is a mouse move that a window
// receives at a new position on the screen; the hovers a window sends its items again when they
// move under a pointer at rest are not moves.
//
// A list that the keys step through reads it to tell a pointer that moves over the list from
// rows that the list scrolls under a pointer at rest.
class KAVPointerMotion : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int moves READ moves NOTIFY moved)
public:
    explicit KAVPointerMotion(QObject *parent = nullptr);
    static void registerQmlType();

    int moves() const { return m_moves; }

signals:
    void moved();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int m_moves = 0;
    QPointF m_lastAt{-1, -1};
};
