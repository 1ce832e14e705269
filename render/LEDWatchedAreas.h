#pragma once

#include <QHash>
#include <QMetaObject>
#include <QObject>

#include <functional>

class KAVRect;

// The areas whose end a keeper of drawings follows, by their serial: when one is destroyed,
// gone(serial) is called once so that what was kept or asked for it goes too. Drawings are
// kept by serial, never by address, which a later area may be given.
class LEDWatchedAreas : public QObject
{
public:
    explicit LEDWatchedAreas(std::function<void(quint64 serial)> gone, QObject *parent = nullptr);

    // Follows area's end (once, however often it is asked).
    void watch(const KAVRect *area);
    // Follows no area any more: the keeper let go of everything it kept.
    void clear();
    int count() const { return m_watched.size(); }

private:
    std::function<void(quint64)> m_gone;
    QHash<quint64, QMetaObject::Connection> m_watched;
};
