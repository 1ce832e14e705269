#pragma once

#include <QImage>

// Frames are drawn upright; a screen mounted turned gets them turned and re-stacked, and an
// effect that moves one way on the upright picture is stored as the effect that moves that
// way on the turned screen. All functions are pure.
namespace FrameArrangement {

// The effect code to store for an item of that area type on a screen turned by mode.
int remapEffect(int areaType, int effect, int rotationMode);
// Whether the item's frames are stored as a frame image played with the (remapped) effect.
bool supportsEffect(int effect, int areaType);
// Re-stacks and turns a picture of frames stacked top to bottom, frameHeight rows each.
// A frame height below 1 leaves the picture unchanged.
void arrangeFrameImage(QImage &frames, int effect, int frameHeight, int rotationMode);
// The source turned by quarterTurns quarters counter-clockwise; a copy below 1.
QImage rotateImage(const QImage &source, int quarterTurns);

} // namespace FrameArrangement
