/*
 * Forwards calls to RecordTemplate, FrameArrangement, BitPlanes, RowCompression and TimeZoneBlock.
 * Its member versions take the plane format from the generator's own state. setPlaneFormat must
 * run before the member encodeImage, imageToPlanes or rowPass, since they read m_colorCount and
 * m_grayLevel. rowPass also shares m_reuseMap across calls and adds each pass's reused rows to
 * m_reuseCount.
 */
#include "generate/GenerateData.h"

#include "generate/BitPlanes.h"
#include "generate/FrameArrangement.h"
#include "generate/TimeZoneBlock.h"

QString GenerateData::modbusCrcText(const QVector<int> &values)
{
    return RecordTemplate::modbusCrcText(values);
}

int GenerateData::remapEffect(int areaType, int effect, int rotationMode)
{
    return FrameArrangement::remapEffect(areaType, effect, rotationMode);
}

bool GenerateData::supportsEffect(int effect, int areaType)
{
    return FrameArrangement::supportsEffect(effect, areaType);
}

void GenerateData::arrangeFrameImage(QImage &frames, int effect, int frameHeight, int rotationMode)
{
    FrameArrangement::arrangeFrameImage(frames, effect, frameHeight, rotationMode);
}

QImage GenerateData::rotateImage(const QImage &source, int quarterTurns)
{
    return FrameArrangement::rotateImage(source, quarterTurns);
}

// Both are stored zero-based, and each call to BitPlanes or RowCompression below adds 1, so 0 and
// 0 reach them as counts of 1.
void GenerateData::setPlaneFormat(int colorCount, int grayLevel)
{
    m_colorCount = colorCount;
    m_grayLevel = grayLevel;
}

// The last argument plays no part; band height and effect pass through with the stored format.
bool GenerateData::encodeImage(const QImage &image, QByteArray &out, int bandHeight, int effect,
                               int unused) const
{
    Q_UNUSED(unused)
    return encodeImage(image, out, bandHeight, effect, m_colorCount, m_grayLevel);
}

// Only the stored grey level is used; the colour count does not enter this plane split.
bool GenerateData::imageToPlanes(const QImage &image, QByteArray &red, QByteArray &green,
                                 QByteArray &blue, bool leftFill) const
{
    return imageToPlanes(image, red, green, blue, leftFill, m_grayLevel);
}

bool GenerateData::encodeImage(const QImage &image, QByteArray &out, int bandHeight, int effect,
                               int colorCount, int grayLevel)
{
    // For example, colorCount 2 and grayLevel 3 reach BitPlanes as 3 and 4.
    return BitPlanes::encodeImage(image, out, bandHeight, effect, colorCount + 1, grayLevel + 1);
}

bool GenerateData::imageToPlanes(const QImage &image, QByteArray &red, QByteArray &green,
                                 QByteArray &blue, bool leftFill, int grayLevel)
{
    return BitPlanes::imageToPlanes(image, red, green, blue, leftFill, grayLevel + 1);
}

void GenerateData::compressRle(const uchar *source, int length, QByteArray &out)
{
    RowCompression::compressRle(source, length, out);
}

bool GenerateData::findSameBlock(const ReuseMap &map, const uchar *row, int length, quint32 key,
                                 quint32 *link)
{
    return map.find(row, length, key, link);
}

RowCompression::BlockRows GenerateData::rowPass(const QByteArray &data, int blockHeight,
                                                int blockWidth, quint32 zeroRowLink,
                                                quint32 endLink)
{
    // The reuse map lives in the generator, so a row coded by an earlier block can be reused by a
    // later call. Reused counts add up in m_reuseCount and are not reset here.
    RowCompression::BlockRows rows =
        RowCompression::rowPass(data, m_colorCount + 1, m_grayLevel + 1, blockHeight, blockWidth,
                                zeroRowLink, endLink, m_reuseMap);
    m_reuseCount += rows.reused;
    return rows;
}

void GenerateData::appendTimeZoneOffset(int index, QByteArray &out)
{
    TimeZoneBlock::appendForIndex(out, index);
}
