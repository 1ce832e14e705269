/*
 * Draws each cell from its model roles rather than the view's style, and places the editing cursor
 * after the text. A selected cell always shows white text on a blue fill, whatever its own
 * colours.
 */
#include "editors/KAVTableCellDelegate.h"

#include <QLineEdit>
#include <QPainter>
#include <QTimer>

void KAVTableCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    const bool selected = option.state & QStyle::State_Selected;
    // Selection replaces the cell's background role. An empty cell still gets its fill before
    // returning.
    const QColor fill = selected ? QColor(QStringLiteral("dodgerblue"))
                                 : index.data(Qt::BackgroundRole).value<QColor>();
    // A black cell shows the view's own black background.
    if (fill != QColor(QStringLiteral("black")))
        painter->fillRect(option.rect, fill);
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty())
        return;
    painter->save();
    painter->setPen(selected ? QColor(Qt::white) : index.data(Qt::ForegroundRole).value<QColor>());
    painter->setFont(index.data(Qt::FontRole).value<QFont>());
    // The alignment role is read as an int and has wrap-anywhere added, so long words break
    // mid-word inside the cell. save/restore keep this cell's pen and font from reaching the next
    // cell.
    painter->drawText(option.rect, index.data(Qt::TextAlignmentRole).toInt() | Qt::TextWrapAnywhere, text);
    painter->restore();
}

void KAVTableCellDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    QStyledItemDelegate::setEditorData(editor, index);
    auto *line = qobject_cast<QLineEdit *>(editor);
    if (!line)
        return;
    // The view selects the whole text after this call; the queued step undoes that.
    QTimer::singleShot(0, line, [line] {
        // The line edit is the timer's context, so the queued step is dropped if the editor is
        // destroyed first. end(false) moves the cursor to the end without selecting.
        line->deselect();
        line->end(false);
    });
}
