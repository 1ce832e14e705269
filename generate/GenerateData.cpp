#include "generate/GenerateData.h"

GenerateData::GenerateData(QObject *parent) : QObject(parent) {}

void GenerateData::gen(KAVScreen *screen, QByteArray additionalData)
{
    Q_UNUSED(screen)
    Q_UNUSED(additionalData)
    ++m_requests;
}
