#pragma once

#include <QImage>
#include <QJsonArray>
#include <QString>

namespace testsupport {

// The play-data reader's decoded frames of a block (rows of [r, g, b]) against the expected
// frames stacked in one picture, at the screen's channels and grey bits; empty when equal,
// else where they first differ.
QString compareFrames(const QJsonArray &decoded, const QImage &expected, int channels, int grey);

} // namespace testsupport
