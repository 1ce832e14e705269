#pragma once

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>
#include <QVector>

// The table of a sheet content item. Until the table editor lands this model keeps the
// table document as it was given and hands it back unchanged; it has no rows or
// columns of its own and draws nothing.
class KAVTableModel : public QObject
{
    Q_OBJECT
public:
    explicit KAVTableModel(QObject *parent = nullptr);

    // The largest table document read from a stored form, in bytes: room for a table at
    // the cell limit (1 048 576 cells of about 170 bytes each in the indented layout, plus
    // their texts) while a packed field can never make the reader reserve more.
    static constexpr int maxDocumentBytes = 256 * 1024 * 1024;

    void setDocumentData(const QString &json);
    QByteArray documentData() const;

    // Paints the table for an area of width rcWidth; rcHeight receives the drawn height.
    void drawTable(QImage &ret, int rcWidth, int &rcHeight, int showWay, int index);

    QVector<int> rowHeights() const { return {}; }
    QVector<int> columnWidths() const { return {}; }

private:
    QByteArray m_document;
};
