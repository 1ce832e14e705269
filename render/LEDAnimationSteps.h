#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QVector>

#include "render/LEDImageDrawer.h"

class KAVInfo;

// The pieces of an animated caption that do not depend on one drawer: the prepared text and
// font, the text image with its character records, and the angle, factor and track sequences
// the styles step through.
namespace animationsteps {

// The frame list of one animation holds at most this many bytes of W x H x 4 frames.
constexpr qint64 kFrameMemory = qint64(256) * 1024 * 1024;
// How many W x H frames fit in that memory (at least one).
int frameLimit(int width, int height);

// The text an animation shows, one line: line feeds and "%0A" dropped, the prompt for a new
// item, reversed when the item says so. Characters as drawn (a surrogate pair is one).
QStringList animationCharacters(const KAVInfo *item);

// The item's font for an area of width x height and that style: pixel size from the item
// (the smaller side when 0), capped below the area height for styles 5 and 10.
QFont animationFont(const KAVInfo *item, int width, int height, int style);
// The same font drawn at another pixel size (bold set the plain way).
QFont scaledFont(const QFont &font, int pixelSize);

// The characters that fit in an area of that width: stacked ones by the line height,
// side by side ones by their summed advances; at least one.
QStringList fitCharacters(const QStringList &chars, const QFont &font, int rotate, int charSP,
                          int width);

// The whole text in one row, background-filled, and the character records cut from it.
struct TextImage
{
    QImage image;
    QVector<QImage> chars;
    QVector<int> widths;
};
TextImage renderTextImage(const QStringList &chars, const QFont &font, int rotate, int charSP,
                          int addY, LEDTextPen pen, const QColor &background, int areaWidth,
                          int areaHeight);

// Style 7: the lean of each frame in degrees.
QVector<int> shearAngles();
// Style 15: the swing of each frame in degrees.
QVector<int> pendulumAngles();
// Styles 17 and 18: the width factor of each frame (negative: mirrored).
QVector<double> cardFactors();

// Style 16: the track around the area for a first character of firstWidth x firstHeight
// resting at restY; finalStep receives the step after the last point.
struct TrackPoint
{
    int x = 0;
    int y = 0;
    double scale = 1.0;
};
QVector<TrackPoint> track(int width, int firstWidth, int firstHeight, int restY, int *finalStep);
// The scale level (0 full size .. 6) of a point of that scale.
int trackLevel(double scale);
// Where each character starts on a track of that many points.
QVector<int> trackStarts(int characters, int points, int firstHeight, int charSP, int finalStep);

} // namespace animationsteps
