#include "model/KAVResource.h"

KAVResource *KAVResource::instance(const QString &folder)
{
    // Thread-safe creation on first use; lives until the process ends.
    static KAVResource *const catalogue = new KAVResource(folder);
    return catalogue;
}

KAVResource::KAVResource(const QString &folder)
    : m_downloadFolder(folder),
      m_fieldSeparator(QStringLiteral("-K)H(V-")),
      m_sensorParaSeparator(QStringLiteral("-K)P(V-")),
      m_sensorSelfDefinedSeparator(QStringLiteral("-K)S(V-")),
      m_sensorSelfDefinedStringSeparator(QStringLiteral("-K)d(V-")),
      m_sensorClassSeparator(QStringLiteral("-K)C(V-"))
{
}
