#pragma once

#include <QImage>
#include <QString>
#include <QtTest>

namespace testsupport {

// Folder for the images a failing test leaves behind: $SORVANE_TEST_ARTEFACTS/<test>, else
// artefacts/<test> beside the test program (the sandbox's own folders are removed).
QString artefactFolder();

// Compares two images pixel for pixel (as ARGB32 values, so the formats may differ). On a
// mismatch it writes <name>-actual.png, <name>-expected.png and <name>-diff.png (differing
// pixels magenta, equal ones dimmed) into the artefact folder, prints their paths and puts
// the size or the first differing pixel and the number of differences into message.
bool compareImages(const QImage &actual, const QImage &expected, const QString &name,
                   QString *message = nullptr);

} // namespace testsupport

// Fails the current test when the images differ; name tells the artefacts apart (the test
// function and data tag are added).
#define SORVANE_COMPARE_IMAGES(actual, expected, name)                                      \
    do {                                                                                   \
        QString sorvaneImageMessage_;                                                      \
        if (!testsupport::compareImages((actual), (expected), (name), &sorvaneImageMessage_)) \
            QFAIL(qPrintable(sorvaneImageMessage_));                                       \
    } while (false)
