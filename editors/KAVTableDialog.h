#pragma once

#include <QColor>
#include <QDialog>
#include <QHash>
#include <QMargins>
#include <QRect>
#include <QModelIndex>
#include <QPixmap>
#include <QSize>
#include <QStringList>
#include <QVector>

#include <functional>

class KAVHeaderArrowStyle;
class KAVTableCellDelegate;
class KAVTableModel;
class NewSheetDialog;
class QAction;
class QComboBox;
class QTableView;
class QToolBar;
class SheetSelector;

// The sheet area's table editor. It edits the sheet item's model in place (no copy, no
// OK step) and reports every change with contentChanged.
class KAVTableDialog : public QDialog
{
    Q_OBJECT
public:
    // Asks the operator for a workbook; an empty path when cancelled.
    using WorkbookChooser = std::function<QString()>;

    KAVTableDialog(KAVTableModel *model, QSize areaSize, QWidget *parent = nullptr);
    ~KAVTableDialog() override;

    // Replaces the file dialog of the import action (the host routes it through its own chooser).
    void setWorkbookChooser(WorkbookChooser chooser) { m_chooser = std::move(chooser); }

    KAVTableModel *model() const { return m_model; }
    QTableView *view() const { return m_view; }
    QToolBar *formatBar() const { return m_formatBar; }
    QToolBar *layoutBar() const { return m_layoutBar; }
    QComboBox *fontBox() const { return m_fontBox; }
    QComboBox *sizeBox() const { return m_sizeBox; }
    QAction *action(const QString &key) const { return m_actions.value(key); }
    QStringList actionKeys() const { return m_actionKeys; }
    SheetSelector *sheetChooser() const { return m_sheetChooser; }
    SheetSelector *colorChooser() const { return m_colorChooser; }
    NewSheetDialog *newSheetDialog() const { return m_newSheet; }
    QStringList colorList() const { return m_colors; }
    QStringList displayFontNames() const { return m_displayNames; }
    QStringList internalFontNames() const { return m_internalNames; }
    QColor textColor() const { return m_textColor; }
    QColor backColor() const { return m_backColor; }

signals:
    void contentChanged();
    void openFileDialog();

public slots:
    void loadExcel(QString path);
    void readSheet(QString sheetName);
    QColor gridColor();
    void setGridColor(QColor clr);
    void setFontList(QStringList list, QStringList internalName);
    void setColorList(QStringList list);
    void setRectSize(QSize size);

    // Where a window of client size stands on a screen's available area, given the window
    // manager's frame around it: the frame wholly inside (title bar included), centred, the
    // client made smaller where the area is too small. The result is the client's rectangle.
    static QRect placeOnScreen(QSize client, QRect available, QMargins frame);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // The selection's bounding box in rows and columns; false with nothing selected.
    bool selectionBox(int *top, int *left, int *bottom, int *right) const;
    QModelIndexList selection() const;

    void createActions();
    void fillToolBars();
    void notify();
    void synchroniseView();
    void applyMerges();
    void fitRows();
    void setIcon(const QString &key, QPixmap &pixmap, const QColor &colour);

    void onNewSheet();
    void onOpenExcel();
    void onColourAction(const QString &type);
    void onFontFlag(const QString &key);
    void onClear();
    void onAlignment(const QString &key);
    void onSizeStep(bool columns, int step);
    void onMerge();
    void onSplit();
    void onInsert(bool columns);
    void onDelete(bool columns);
    void onAutoHeight();
    void onFontBox(int index);
    void onSizeBox(int index);
    void onColourSelected(const QString &type, const QString &clr);
    void onPressed(const QModelIndex &index);
    void onSectionResized(bool columns, int logicalIndex, int newSize);
    void onDataChanged(const QVector<int> &roles);
    void onMessage(const QString &msg);
    void onFindSheets(const QString &sheets);
    void onLoadSuccess(bool resetRowColumn);

    KAVTableModel *m_model = nullptr;
    QTableView *m_view = nullptr;
    QToolBar *m_formatBar = nullptr;
    QToolBar *m_layoutBar = nullptr;
    QComboBox *m_fontBox = nullptr;
    QComboBox *m_sizeBox = nullptr;
    QHash<QString, QAction *> m_actions;
    QStringList m_actionKeys;
    QColor m_textColor;
    QColor m_backColor;
    QStringList m_displayNames;
    QStringList m_internalNames;
    QStringList m_colors;
    SheetSelector *m_sheetChooser = nullptr;
    SheetSelector *m_colorChooser = nullptr;
    NewSheetDialog *m_newSheet = nullptr;
    QPixmap m_gridPixmap;
    QPixmap m_textPixmap;
    QPixmap m_backPixmap;
    bool m_changeFlag = true;
    KAVTableCellDelegate *m_delegate = nullptr;
    KAVHeaderArrowStyle *m_style = nullptr;
    WorkbookChooser m_chooser;
    // A note on the table's extent limit waits for the resize that hit it to end.
    bool m_limitNoteDue = false;
};
