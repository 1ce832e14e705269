/*
 * Reads a firmware file's model code and version bytes from its tail, and a controller's model and
 * version from its three-byte answer, so an image's model can be matched to the controller's
 * before it is sent.
 */
#include "comm/KAVFirmwareImage.h"

KAVFirmwareImage::KAVFirmwareImage(const QByteArray &file)
{
    const int size = file.size();
    m_readable = size >= 8;
    if (!m_readable)
        return;
    m_model = quint8(file.at(size - 4));
    m_version0 = quint8(file.at(size - 3));
    m_version1 = quint8(file.at(size - 2));
}

int KAVFirmwareImage::versionRank(int b0, int b1)
{
    // Example: b0 0x11 and b1 0x23 give 1 × 256 + 2 × 16 + 3 = 291.
    return (b0 - 16) * 256 + ((b1 >> 4) & 0x0F) * 16 + (b1 & 0x0F);
}

KAVFirmwareImage::Fit KAVFirmwareImage::fitFor(int cardModel) const
{
    if (!m_readable || cardModel < 0)
        return Unchecked;
    // Only the low byte of the controller's model is compared.
    return (cardModel & 0xFF) == m_model ? Fits : OtherModel;
}

KAVControllerVersion KAVControllerVersion::fromReply(const QByteArray &reply)
{
    KAVControllerVersion v;
    if (reply.size() != 3)
        return v;
    v.model = quint8(reply.at(0));
    v.version0 = quint8(reply.at(1));
    v.version1 = quint8(reply.at(2));
    return v;
}
