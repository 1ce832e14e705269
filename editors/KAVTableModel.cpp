#include "editors/KAVTableModel.h"

KAVTableModel::KAVTableModel(QObject *parent) : QObject(parent) {}

void KAVTableModel::setDocumentData(const QString &json)
{
    m_document = json.toUtf8();
}

QByteArray KAVTableModel::documentData() const
{
    return m_document;
}

void KAVTableModel::drawTable(QImage &, int, int &rcHeight, int, int)
{
    rcHeight = 0;
}
