#pragma once

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <QString>

namespace testsupport {

// The play-data reader's decoded frames of a block (rows of [r, g, b]) against the expected
// frames stacked in one picture, at the screen's channels and grey bits; empty when equal,
// else where they first differ.
QString compareFrames(const QJsonArray &decoded, const QImage &expected, int channels, int grey);

// One command of tests/peers/playdata.py that answers in JSON (argv: the command and its
// arguments; input: the request it reads), asked of a reader kept running for the whole
// test program; an undefined value, with *ok false, when it failed.
QJsonValue askPlayDataPeer(const QStringList &argv, const QJsonObject &input = QJsonObject(), bool *ok = nullptr);

// The play-data reader's summary of an image (tests/peers/playdata.py read, with extra
// options such as "--sent"); an empty object, with *ok false, when the reader refused it.
QJsonObject readPlayData(const QByteArray &image, const QStringList &extra = {}, bool *ok = nullptr);

} // namespace testsupport
