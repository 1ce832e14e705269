#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

#include "generate/GenerateData.h"

class KAVInfo;
class LEDImageDrawer;

// The play data of the clock-like areas (date, dial, timer, lunar calendar, sensor): slots
// the controller fills from its own clock and sensors, each with pre-rendered glyph sets and
// a code naming the live value that picks the glyph. Links inside the data are offsets in
// the whole play data, so every renderer takes the offset at which its bytes will be stored.
class ClockAreaWriter
{
public:
    // colorCount and grayLevel are the screen's codes (0 single colour ..., grey level - 1).
    ClockAreaWriter(LEDImageDrawer *drawer, int colorCount, int grayLevel);

    // The sensor area's first variable number (0 when the records gave it none).
    int firstVariable = 0;
    // Set when a count had to be cut to its field's width.
    bool cut = false;

    static bool isClockType(int type);
    // The data of one clock item of an area of width × height with a border of that height;
    // background is the area's background parameter (dial hands), quarterTurns the area's
    // rotation mode. False (out untouched) for other item types.
    bool render(int dataOffset, KAVInfo *item, int width, int height, int border,
                const QString &background, int quarterTurns, QByteArray &out);

    void renderDateArea(int dataOffset, KAVInfo *item, QByteArray &out, int width, int height,
                        int margin, int quarterTurns);
    // The dial turns by rotation like the other kinds turn by quarterTurns.
    void renderDialArea(int dataOffset, KAVInfo *item, const QString &background, int width,
                        int height, int border, QByteArray &out, int rotation);
    void renderTimerArea(int dataOffset, KAVInfo *item, QByteArray &out, int width, int height,
                         int margin, int quarterTurns);
    void renderLunarArea(int dataOffset, KAVInfo *item, QByteArray &out, int width, int height,
                         int margin, int quarterTurns);
    void renderSensorArea(int dataOffset, KAVInfo *item, QByteArray &out, int width, int height,
                          int margin, int quarterTurns);

    // The first variable number of the sensor area in that program and raw slot: the position
    // number its function block starts at, 0 when it has none.
    static int firstVariableOf(const QVector<GenerateData::CountRec> &blocks, int programIndex,
                               int slotIndex);

private:
    LEDImageDrawer *m_drawer;
    int m_colorCount;
    int m_grayLevel;
};
