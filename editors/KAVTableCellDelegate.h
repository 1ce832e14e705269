#pragma once

#include <QStyledItemDelegate>

// Paints a table cell as the sheet shows it (its own colours, font and alignment, text
// wrapped anywhere) and starts editing at the end of the text.
class KAVTableCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
};
