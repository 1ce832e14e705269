#pragma once

#include <QByteArray>
#include <QImage>

// Pictures as the controller shows them: one plane per colour channel and grey bit, eight
// pixels to a byte, the first pixel in bit 7, rows filled with black to whole bytes.
namespace BitPlanes {

// Bytes of one plane row of a picture w pixels wide.
inline int rowBytes(int width) { return width > 0 ? (width + 7) / 8 : 0; }

// Effects whose frames are one long strip (continuous scrolls) or animations: the whole
// picture is one band.
bool isSingleBand(int effect);

// Clears out and writes the planes of the picture, band by band, in the order channel
// (red, green, blue, as many as channels), bit (7 downwards, greyBits of them), row.
// A band height below 1 writes nothing. A greyscale picture on a single-channel screen is
// read one byte per pixel and not cut into bands; any other picture that is not 32 bits per
// pixel is converted first.
bool encodeImage(const QImage &image, QByteArray &out, int bandHeight, int effect, int channels,
                 int greyBits);
// The same planes appended to out.
bool appendImage(const QImage &image, QByteArray &out, int bandHeight, int effect, int channels,
                 int greyBits);

// Appends the planes of red, green and blue (always all three) to the three arrays, each
// in the order bit, row. With leftFill the fill pixels of each row come before its pixels.
bool imageToPlanes(const QImage &image, QByteArray &red, QByteArray &green, QByteArray &blue,
                   bool leftFill, int greyBits);

} // namespace BitPlanes
