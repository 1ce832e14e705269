/*
 * Adapts effect codes and frame pictures to a screen mounted at one, two or three quarter turns.
 * remapEffect swaps an effect code through a table. supportsEffect decides whether an item is
 * stored as a frame picture at all. arrangeFrameImage reverses the frame order where needed, turns
 * the picture counter-clockwise and stacks the turned frames top to bottom again. The functions
 * share no state and can be called in any order.
 */
#include "generate/FrameArrangement.h"

#include <QPainter>
#include <QTransform>

namespace FrameArrangement {

namespace {

// Effects 3..24 on a screen turned by 1, 2 or 3 quarters. The laser rows are kept as the
// controller expects them, although they do not follow the curtain rows' pattern.
const int kRemap[22][3] = {
    {5, 4, 6},    {6, 3, 5},    {4, 6, 3},    {3, 5, 4},    // curtains 3..6
    {9, 7, 9},    {10, 8, 10},  {7, 9, 7},    {8, 10, 8},   // close/open 7..10
    {12, 11, 12}, {11, 12, 11},                             // shutters 11, 12
    {15, 14, 16}, {16, 13, 15}, {14, 16, 13}, {13, 15, 14}, // page moves 13..16
    {19, 18, 20}, {20, 17, 19}, {18, 20, 17}, {17, 19, 18}, // continuous 17..20
    {24, 21, 23}, {23, 22, 24}, {21, 24, 21}, {22, 23, 22}, // laser 21..24
};

// Effects 17..20 are turned as one whole picture and are never reversed or re-stacked.
bool isStrip(int effect)
{
    return effect >= 17 && effect <= 20;
}

QImage blackImage(int width, int height)
{
    QImage img(width, height, QImage::Format_ARGB32);
    img.fill(QColor(0, 0, 0, 255));
    return img;
}

} // namespace

// Type 7 always maps to 25 and type 11 keeps its code. Other types look up row effect - 3 and
// column mode - 1, so effect 3 at mode 1 reads kRemap[0][0]. Modes and effects outside the table
// pass through unchanged.
int remapEffect(int areaType, int effect, int rotationMode)
{
    if (areaType == 7)
        return 25;
    if (areaType == 11)
        return effect;
    if (rotationMode < 1 || rotationMode > 3 || effect < 3 || effect > 24)
        return effect;
    return kRemap[effect - 3][rotationMode - 1];
}

bool supportsEffect(int effect, int areaType)
{
    switch (areaType) {
    case 2: case 3: case 5: case 8: case 11:
        return false;
    case 7:
        return true;
    default:
        break;
    }
    switch (effect) {
    case 5: case 6: case 9: case 10: case 15: case 16: case 19: case 20: case 23: case 24:
        return false;
    default:
        return true;
    }
}

void arrangeFrameImage(QImage &frames, int effect, int frameHeight, int rotationMode)
{
    if (frameHeight < 1 || frames.isNull())
        return;
    const int w = frames.width();
    const int h = frames.height();
    // Rows past the last whole frame are not carried over: h 100 with frameHeight 30 gives n 3.
    const int n = h / frameHeight;

    // Effects 14 and 16 are reversed at modes below 3; every other non-strip effect is reversed
    // only at mode 3.
    const bool reverse = ((effect == 14 || effect == 16) && rotationMode < 3)
                         || (rotationMode == 3 && effect != 14 && effect != 16 && !isStrip(effect));
    if (reverse) {
        const QImage copy = frames.copy();
        frames.fill(QColor(0, 0, 0, 255));
        QPainter p(&frames);
        for (int i = 0; i < n; ++i)
            p.drawImage(QPoint(0, (n - 1 - i) * frameHeight), copy,
                        QRect(0, i * frameHeight, w, frameHeight));
    }
    if (rotationMode <= 0)
        return;

    // A -90 degree step turns counter-clockwise in Qt's y-down coordinates, so for odd modes a w ×
    // h picture becomes h × w.
    const QImage turned = frames.transformed(QTransform().rotate(-90.0 * rotationMode),
                                             Qt::FastTransformation);
    if (isStrip(effect)) {
        frames = turned;
        return;
    }
    if (rotationMode % 2 == 1) {
        // Each turned frame is a vertical strip of the turned picture; stand them upright
        // one under the other again.
        QImage out = blackImage(frameHeight, n * turned.height());
        // The result is frameHeight wide and n × w tall: w 64, frameHeight 32 and h 96 give a 96 ×
        // 64 turned picture and a 32 × 192 result.
        if (!out.isNull()) {
            QPainter p(&out);
            for (int k = 0; k < n; ++k)
                p.drawImage(QPoint(0, k * turned.height()), turned,
                            QRect(k * frameHeight, 0, frameHeight, turned.height()));
        }
        frames = out;
    } else if (rotationMode == 2) {
        QImage out = blackImage(w, h);
        {
            QPainter p(&out);
            // The half turn flips each frame and also their order. Putting turned slice i into the
            // lowest free slot puts the frames back in their first order, each one upside down.
            for (int i = 0; i < n; ++i)
                p.drawImage(QPoint(0, h - frameHeight - i * frameHeight), turned,
                            QRect(0, i * frameHeight, w, frameHeight));
        }
        frames = out;
    }
}

// Below one quarter turn it returns a deep copy, so the result and source are separate images.
QImage rotateImage(const QImage &source, int quarterTurns)
{
    if (quarterTurns < 1)
        return source.copy();
    return source.transformed(QTransform().rotate(-90.0 * quarterTurns), Qt::FastTransformation);
}

} // namespace FrameArrangement
