/*
 * Edits a KAVTableModel through a QTableView with a format tool bar and a layout tool bar. Each
 * action reads the view's selection, writes fonts, colours, alignment, text, sizes or merges into
 * the model, and mirrors sizes and spans back onto the view. Every header resize is written into
 * the model through onSectionResized. Bulk size updates lower m_changeFlag so those writes stay
 * silent, then emit contentChanged once. The model's signals bring back messages, the choice of
 * worksheet and load completion. The dialog deletes itself when closed, and its destructor cuts
 * its connections to the model.
 */
#include "editors/KAVTableDialog.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMessageBox>
#include <QScrollBar>
#include <QScreen>
#include <QScroller>
#include <QShowEvent>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

#include "editors/KAVHeaderArrowStyle.h"
#include "editors/KAVTableCellDelegate.h"
#include "editors/KAVTableModel.h"
#include "editors/NewSheetDialog.h"
#include "editors/SheetSelector.h"

namespace {

// View height for a row that onInsert has just added, in pixels.
constexpr int kInsertedRowHeight = 14;
// A decreasing size step stops at a column already this narrow or narrower. The same holds for
// rows at kRowFloor.
constexpr int kColumnFloor = 16;
constexpr int kRowFloor = 14;
// Qt 5 QFont weights for bold and normal. onPressed checks the bold action when a cell's weight is
// greater than kBoldAbove.
constexpr int kBold = 75;
constexpr int kNormal = 50;
constexpr int kBoldAbove = 57;
// a window manager's frame with a usual title bar, for a screen where no window shows its own
constexpr QMargins kUsualFrame(4, 30, 4, 4);

const char kVerticalBar[] =
    "QScrollBar:vertical {background: white;width:16px;margin: 25px 0 25px 0;}"
    "QScrollBar::handle:vertical {background: rgb(85, 170, 255);min-height:8px;}"
    "QScrollBar::add-line:vertical{background: rgb(234,234,234);height: 25px;subcontrol-position: bottom;"
    "subcontrol-origin: margin;}"
    "QScrollBar::sub-line:vertical{background: rgb(234,234,234);height: 25px;subcontrol-position: top;"
    "subcontrol-origin: margin;}"
    "QScrollBar::up-arrow:vertical{image:url(:/icon/arrow-v-sub.png);width:16px;height:16px}"
    "QScrollBar::down-arrow:vertical{image:url(:/icon/arrow-v-add.png);width:16px;height:16px;}";
const char kHorizontalBar[] =
    "QScrollBar:horizontal {background: white;height:16px;margin:0 25px 0 25px;}"
    "QScrollBar::handle:horizontal{background: rgb(85, 170, 255);}"
    "QScrollBar::add-line:horizontal{background: rgb(234,234,234);width: 25px;subcontrol-position: right;"
    "subcontrol-origin: margin;}"
    "QScrollBar::sub-line:horizontal{background: rgb(234,234,234);width: 25px;subcontrol-position: left;"
    "subcontrol-origin: margin;}"
    "QScrollBar::left-arrow:horizontal{image:url(:/icon/arrow-h-sub.png);width:16px;height:16px}"
    "QScrollBar::right-arrow:horizontal{image:url(:/icon/arrow-h-add.png);width:16px;height:16px;}";

// One tool bar action. Its key serves as object name, map key and translation source, and
// checkable actions keep an on/off state.
struct ActionRow
{
    const char *key;
    const char *icon; // empty: one of the colour pixmaps
    bool checkable;
};

// In creation order.
const ActionRow kActions[] = {
    {QT_TRANSLATE_NOOP("KAVTableDialog", "newSheet"), ":/icon/new.png", false},
    {QT_TRANSLATE_NOOP("KAVTableDialog", "openExcel"), ":/icon/folder.png", false},
    {QT_TRANSLATE_NOOP("KAVTableDialog", "gridColor"), "", false},
    {QT_TRANSLATE_NOOP("KAVTableDialog", "textColor"), "", false},
    {QT_TRANSLATE_NOOP("KAVTableDialog", "bold"), ":/icon/tb_Bold.png", true},
    {QT_TRANSLATE_NOOP("KAVTableDialog", "italic"), ":/icon/tb_Italic.png", true},
    {QT_TRANSLATE_NOOP("KAVTableDialog", "underline"), ":/icon/tb_Underline.png", true},
    {QT_TRANSLATE_NOOP("KAVTableDialog", "backColor"), "", false},
    {QT_TRANSLATE_NOOP("KAVTableDialog", "clear"), ":/icon/clear.png", false},
    {QT_TRANSLATE_NOOP("KAVTableDialog", "left"), ":/icon/tb_Align-left.png", true},
    {QT_TRANSLATE_NOOP("KAVTableDialog", "HC"), ":/icon/tb_Align-center.png", true},
    {QT_TRANSLATE_NOOP("KAVTableDialog", "right"), ":/icon/tb_Align-right.png", true},
    {QT_TRANSLATE_NOOP("KAVTableDialog", "top"), ":/icon/tb_Align-top.png", true},
    {QT_TRANSLATE_NOOP("KAVTableDialog", "VC"), ":/icon/tb_Align-vc.png", true},
    {QT_TRANSLATE_NOOP("KAVTableDialog", "bottom"), ":/icon/tb_Align-bottom.png", true},
    {QT_TRANSLATE_NOOP("KAVTableDialog", "increaseColWidth"), ":/icon/colWidthIncrease.png", false},
    {QT_TRANSLATE_NOOP("KAVTableDialog", "increaseRowHeight"), ":/icon/rowHeightIncrease.png", false},
    {QT_TRANSLATE_NOOP("KAVTableDialog", "decreaseColWidth"), ":/icon/colWidthDecrease.png", false},
    {QT_TRANSLATE_NOOP("KAVTableDialog", "decreaseRowHeight"), ":/icon/rowHeightDecrease.png", false},
    {QT_TRANSLATE_NOOP("KAVTableDialog", "merge"), ":/icon/merge_table.png", false},
    {QT_TRANSLATE_NOOP("KAVTableDialog", "split"), ":/icon/unmerge.png", false},
    {QT_TRANSLATE_NOOP("KAVTableDialog", "insertCols"), ":/icon/insert_col.png", false},
    {QT_TRANSLATE_NOOP("KAVTableDialog", "insertRows"), ":/icon/insert_row.png", false},
    {QT_TRANSLATE_NOOP("KAVTableDialog", "deleteCols"), ":/icon/delete_column.png", false},
    {QT_TRANSLATE_NOOP("KAVTableDialog", "deleteRows"), ":/icon/delete_row.png", false},
    {QT_TRANSLATE_NOOP("KAVTableDialog", "autoHeight"), ":/icon/autoHeight.png", false},
};

// A colour as the model's colour roles read it back; an invalid colour stays invalid.
QVariant colourValue(const QColor &c)
{
    // For example, red gives "#ffff0000". An invalid colour gives an empty string rather than an
    // invalid variant.
    return c.isValid() ? QVariant(c.name(QColor::HexArgb)) : QVariant(QString());
}

} // namespace

// The numbered steps depend on their order. Actions need the colour pixmaps of step 5, and the
// tool bars need the actions and combo boxes. The model must be on the view before the grid
// colour, sizes and spans are copied onto it.
KAVTableDialog::KAVTableDialog(KAVTableModel *model, QSize areaSize, QWidget *parent) : QDialog(parent)
{
    // 1
    setWindowTitle(tr("TableEdit"));
    setWindowFlags(Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
    // The dialog is deleted on every close, so the destructor always runs and releases the model.
    setAttribute(Qt::WA_DeleteOnClose);

    // 2: a model without lines becomes a new sheet here
    m_model = model;
    // Switched on only for this dialog's life; the destructor switches it off again.
    m_model->setFitImportedRows(true);
    m_model->setRectWidth(areaSize.width());
    m_model->setRectHeight(areaSize.height());

    // 3
    m_view = new QTableView(this);
    m_view->setObjectName(QStringLiteral("tableView"));
    // Red on black is the view's default. KAVTableCellDelegate leaves black cells unfilled, so
    // this black base is what shows through.
    QPalette palette = m_view->palette();
    palette.setColor(QPalette::Base, Qt::black);
    palette.setColor(QPalette::Text, Qt::red);
    m_view->setPalette(palette);
    // The dialog owns the style through its parent, so it is deleted with the dialog. Both tool
    // bars share it.
    m_style = new KAVHeaderArrowStyle;
    m_style->setParent(this);
    m_newSheet = new NewSheetDialog(this);
    // onDataChanged filters these changes, so only plain cell edits report through this path.
    connect(m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &, const QModelIndex &, const QVector<int> &roles) { onDataChanged(roles); });
    // From here notify() reports changes. Bulk updates lower the flag only for their own duration.
    m_changeFlag = true;

    // 4
    m_formatBar = new QToolBar(this);
    m_formatBar->setObjectName(QStringLiteral("formatBar"));
    m_layoutBar = new QToolBar(this);
    m_layoutBar->setObjectName(QStringLiteral("layoutBar"));
    m_formatBar->setStyle(m_style);
    m_layoutBar->setStyle(m_style);
    m_sheetChooser = new SheetSelector(false, this);
    m_sheetChooser->setObjectName(QStringLiteral("sheetChooser"));
    m_colorChooser = new SheetSelector(true, this);
    m_colorChooser->setObjectName(QStringLiteral("colorChooser"));
    connect(m_colorChooser, &SheetSelector::colorSelected, this, &KAVTableDialog::onColourSelected);

    // 5
    m_textColor = QColor(Qt::red);
    m_backColor = QColor(Qt::black);
    m_gridPixmap = QPixmap(128, 128);
    m_gridPixmap.fill(Qt::red);
    m_textPixmap = QPixmap(128, 128);
    m_textPixmap.fill(m_textColor);
    m_backPixmap = QPixmap(128, 128);
    m_backPixmap.fill(m_backColor);

    // 6
    createActions();

    // 7
    m_fontBox = new QComboBox(this);
    m_fontBox->setObjectName(QStringLiteral("fontBox"));
    m_fontBox->setFixedWidth(120);
    m_sizeBox = new QComboBox(this);
    m_sizeBox->setObjectName(QStringLiteral("sizeBox"));
    // Per-pixel scrolling plus a left-button drag gesture let both drop-down lists be scrolled by
    // dragging.
    for (QComboBox *box : {m_fontBox, m_sizeBox}) {
        box->view()->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        QScroller::grabGesture(box->view()->viewport(), QScroller::LeftMouseButtonGesture);
    }
    connect(m_fontBox, QOverload<int>::of(&QComboBox::activated), this, &KAVTableDialog::onFontBox);
    connect(m_sizeBox, QOverload<int>::of(&QComboBox::activated), this, &KAVTableDialog::onSizeBox);
    // The size box offers 8 to 299, and onSizeBox reads the pixel size back from the item text.
    for (int size = 8; size <= 299; ++size)
        m_sizeBox->addItem(QString::number(size));
    m_sizeBox->setCurrentText(QStringLiteral("13"));

    // 8
    connect(m_model, &KAVTableModel::message, this, &KAVTableDialog::onMessage);
    connect(m_model, &KAVTableModel::findSheets, this, &KAVTableDialog::onFindSheets);
    connect(m_model, &KAVTableModel::loadSuccess, this, &KAVTableDialog::onLoadSuccess);

    // 9
    m_formatBar->setIconSize(QSize(28, 28));
    m_layoutBar->setIconSize(QSize(28, 28));
    fillToolBars();

    // 10
    m_view->setTextElideMode(Qt::ElideNone);
    m_view->horizontalHeader()->setMinimumSectionSize(8);
    m_view->verticalHeader()->setMinimumSectionSize(13);
    m_delegate = new KAVTableCellDelegate(this);
    m_view->setItemDelegate(m_delegate);

    // 11
    auto *column = new QVBoxLayout(this);
    column->addWidget(m_formatBar);
    column->addWidget(m_layoutBar);
    column->addWidget(m_view);
    setLayout(column);

    // 12
    m_view->verticalScrollBar()->setStyleSheet(QString::fromLatin1(kVerticalBar));
    m_view->horizontalScrollBar()->setStyleSheet(QString::fromLatin1(kHorizontalBar));

    // 13
    connect(m_view->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int logical, int, int newSize) { onSectionResized(true, logical, newSize); });
    connect(m_view->verticalHeader(), &QHeaderView::sectionResized, this,
            [this](int logical, int, int newSize) { onSectionResized(false, logical, newSize); });

    // 14
    m_view->setShowGrid(true);
    m_view->setGridStyle(Qt::SolidLine);
    // setGridColor writes the model's own colour back into the model, styles the view and paints
    // the grid icon.
    m_view->setModel(m_model);
    setGridColor(m_model->gridColor());

    // 15
    synchroniseView();
    connect(m_view, &QAbstractItemView::pressed, this, &KAVTableDialog::onPressed);
    applyMerges();
}

KAVTableDialog::~KAVTableDialog()
{
    // The model outlives the dialog: it stops talking to it here.
    if (m_model) {
        disconnect(m_model, nullptr, this, nullptr);
        // Undoes the setting made in the constructor once this dialog stops using the model.
        m_model->setFitImportedRows(false);
    }
}

// Builds one action per kActions row, in table order, storing each under its key and recording the
// order in m_actionKeys, then wires each key to its handler. It must run after the colour pixmaps
// exist and before fillToolBars.
void KAVTableDialog::createActions()
{
    for (const ActionRow &row : kActions) {
        const QString key = QString::fromLatin1(row.key);
        QIcon icon;
        // The grid, text and back colour actions show a filled pixmap in place of an icon file.
        if (key == QLatin1String("gridColor"))
            icon = QIcon(m_gridPixmap);
        else if (key == QLatin1String("textColor"))
            icon = QIcon(m_textPixmap);
        else if (key == QLatin1String("backColor"))
            icon = QIcon(m_backPixmap);
        else
            icon = QIcon(QString::fromLatin1(row.icon));
        // tr finds a translation for the key because QT_TRANSLATE_NOOP marked it in this class's
        // context.
        auto *action = new QAction(icon, tr(row.key), this);
        action->setObjectName(key);
        action->setCheckable(row.checkable);
        m_actions.insert(key, action);
        m_actionKeys << key;
    }
    // Connects the triggered signal of the action stored under the key to the given handler.
    auto on = [this](const char *key, auto handler) {
        connect(m_actions.value(QString::fromLatin1(key)), &QAction::triggered, this, handler);
    };
    on("newSheet", [this] { onNewSheet(); });
    on("openExcel", [this] { onOpenExcel(); });
    on("gridColor", [this] { onColourAction(QStringLiteral("grid")); });
    on("textColor", [this] { onColourAction(QStringLiteral("font")); });
    on("backColor", [this] { onColourAction(QStringLiteral("background")); });
    // Each captured key points at a string literal, so it stays valid for as long as the
    // connection lasts.
    for (const char *key : {"bold", "italic", "underline"})
        on(key, [this, key] { onFontFlag(QString::fromLatin1(key)); });
    on("clear", [this] { onClear(); });
    for (const char *key : {"left", "HC", "right", "top", "VC", "bottom"})
        on(key, [this, key] { onAlignment(QString::fromLatin1(key)); });
    on("increaseColWidth", [this] { onSizeStep(true, 1); });
    on("increaseRowHeight", [this] { onSizeStep(false, 1); });
    on("decreaseColWidth", [this] { onSizeStep(true, -1); });
    on("decreaseRowHeight", [this] { onSizeStep(false, -1); });
    on("merge", [this] { onMerge(); });
    on("split", [this] { onSplit(); });
    on("insertCols", [this] { onInsert(true); });
    on("insertRows", [this] { onInsert(false); });
    on("deleteCols", [this] { onDelete(true); });
    on("deleteRows", [this] { onDelete(false); });
    on("autoHeight", [this] { onAutoHeight(); });
}

// The format bar holds file actions, the font and size boxes, text formats and alignments. The
// layout bar holds row fitting, insertion and deletion, size steps, merging and grid colour.
// Together they hold each of the kActions keys once.
void KAVTableDialog::fillToolBars()
{
    auto add = [this](QToolBar *bar, const char *key) { bar->addAction(m_actions.value(QString::fromLatin1(key))); };
    QToolBar *f = m_formatBar;
    add(f, "newSheet");
    add(f, "openExcel");
    f->addSeparator();
    f->addWidget(m_fontBox);
    f->addWidget(m_sizeBox);
    for (const char *key : {"textColor", "bold", "italic", "underline", "backColor", "clear"})
        add(f, key);
    f->addSeparator();
    for (const char *key : {"left", "HC", "right", "top", "VC", "bottom"})
        add(f, key);

    QToolBar *l = m_layoutBar;
    add(l, "autoHeight");
    l->addSeparator();
    for (const char *key : {"insertRows", "insertCols", "deleteRows", "deleteCols"})
        add(l, key);
    l->addSeparator();
    for (const char *key : {"increaseRowHeight", "decreaseRowHeight", "increaseColWidth", "decreaseColWidth"})
        add(l, key);
    l->addSeparator();
    add(l, "merge");
    add(l, "split");
    l->addSeparator();
    add(l, "gridColor");
}

// ---- public slots ---------------------------------------------------------------------

void KAVTableDialog::loadExcel(QString path)
{
    // An empty path does nothing. After a load, fitRows refits every row height and reports once.
    if (path.isEmpty())
        return;
    m_model->loadExcel(path);
    fitRows();
}

void KAVTableDialog::readSheet(QString sheetName)
{
    // The chosen sheet's column widths and row heights replace the view's.
    m_model->readSheet(sheetName);
    synchroniseView();
}

QColor KAVTableDialog::gridColor()
{
    return m_model->gridColor();
}

// Stores the colour in the model, draws grid lines in it on a black view background, repaints the
// grid icon and reports the change. For example, "#00ff00" puts gridline-color:#00ff00 into the
// view's style sheet.
void KAVTableDialog::setGridColor(QColor clr)
{
    m_model->setGridColor(clr);
    m_view->setStyleSheet(QStringLiteral("QTableView {background:#000000;gridline-color:") + clr.name() +
                          QStringLiteral(";}QHeaderView::section{border:1px solid #E0DDDC;padding:0px;}"));
    setIcon(QStringLiteral("gridColor"), m_gridPixmap, clr);
    notify();
}

// The box shows the display names without their last entry, while the internal names stay whole,
// so box index i maps to internal name i in onFontBox and onPressed. The current item is chosen by
// its internal name. When that name is absent, indexOf gives -1, which leaves the box with no
// current item.
void KAVTableDialog::setFontList(QStringList list, QStringList internalName)
{
    m_displayNames = list;
    m_internalNames = internalName;
    m_fontBox->clear();
    if (!m_displayNames.isEmpty())
        m_displayNames.removeLast();
    m_fontBox->addItems(m_displayNames);
    m_fontBox->setCurrentIndex(m_internalNames.indexOf(QStringLiteral("tlei")));
}

void KAVTableDialog::setColorList(QStringList list)
{
    m_colors = list;
    // With more than ten entries, only the last one is dropped. Black is then appended unless it
    // is already there by name or as "#000000".
    if (m_colors.size() > 10)
        m_colors.removeLast();
    if (!m_colors.contains(QStringLiteral("black")) && !m_colors.contains(QStringLiteral("#000000")))
        m_colors.append(QStringLiteral("black"));
    m_colorChooser->setItems(m_colors);
}

void KAVTableDialog::setRectSize(QSize size)
{
    m_model->setRectWidth(size.width());
    m_model->setRectHeight(size.height());
}

// ---- events ---------------------------------------------------------------------------

void KAVTableDialog::keyPressEvent(QKeyEvent *event)
{
    // Return would accept the dialog; typing in a cell must never close it.
    if (event->key() == Qt::Key_Return)
        return;
    QDialog::keyPressEvent(event);
}

void KAVTableDialog::resizeEvent(QResizeEvent *)
{
}

QRect KAVTableDialog::placeOnScreen(QSize client, QRect available, QMargins frame)
{
    // The client area must fit inside the screen's available area less the frame. For example, a
    // 900x700 client on an 800x600 screen with a frame of (4, 30, 4, 4) has room (4, 30, 792x566).
    // It is shrunk to 792x566, and the clamps put its top left at (4, 30), so showEvent moves the
    // frame to (0, 0).
    const QRect room = available.marginsRemoved(frame);
    const QSize size = client.boundedTo(room.size());
    QRect placed(QPoint(0, 0), size);
    placed.moveCenter(room.center());
    // After centring, the left and top edges are clamped so the whole client stays inside the
    // room. The clamps matter when centring pushes an edge out of the room.
    placed.moveLeft(std::max(room.left(), std::min(placed.left(), room.right() + 1 - size.width())));
    placed.moveTop(std::max(room.top(), std::min(placed.top(), room.bottom() + 1 - size.height())));
    return placed;
}

// The first showing knows nothing of the window manager's frame, and a dialog centred by its
// client alone on a small screen (800 x 600) puts its title bar above the screen: it is placed
// by the frame the other windows of the program have (or a usual title bar), inside the screen.
void KAVTableDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    QScreen *where = screen();
    // A show the window system sends on its own, such as a restore, keeps the current position.
    // Only the dialog's own show places it.
    if (!where || event->spontaneous())
        return;
    QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    if (frame.isNull()) {
        // Without a frame of its own, the dialog borrows the one with the tallest top margin among
        // the program's other visible top-level windows.
        for (QWindow *w : QGuiApplication::topLevelWindows())
            if (w != windowHandle() && w->isVisible() && w->frameMargins().top() > frame.top())
                frame = w->frameMargins();
    }
    if (frame.isNull())
        frame = kUsualFrame;
    const QRect placed = placeOnScreen(size(), where->availableGeometry(), frame);
    // The dialog is resized only when the room is smaller than its current size.
    if (placed.size() != size())
        resize(placed.size());
    // a window's position is that of its frame
    move(placed.topLeft() - QPoint(frame.left(), frame.top()));
}

void KAVTableDialog::closeEvent(QCloseEvent *event)
{
    event->accept();
}

// ---- helpers --------------------------------------------------------------------------

QModelIndexList KAVTableDialog::selection() const
{
    return m_view->selectionModel() ? m_view->selectionModel()->selectedIndexes() : QModelIndexList();
}

// Gives the bounding box of all selected cells, and false with the outputs untouched when nothing
// is selected. For example, cells (2,1) and (4,3) give top 2, left 1, bottom 4 and right 3, even
// if the cells between them are not selected.
bool KAVTableDialog::selectionBox(int *top, int *left, int *bottom, int *right) const
{
    const QModelIndexList cells = selection();
    if (cells.isEmpty())
        return false;
    *top = *left = INT_MAX;
    *bottom = *right = -1;
    for (const QModelIndex &i : cells) {
        *top = std::min(*top, i.row());
        *bottom = std::max(*bottom, i.row());
        *left = std::min(*left, i.column());
        *right = std::max(*right, i.column());
    }
    return true;
}

// Silent while m_changeFlag is down, which is how bulk updates keep their per-section writes from
// reporting one by one.
void KAVTableDialog::notify()
{
    if (m_changeFlag)
        emit contentChanged();
}

void KAVTableDialog::synchroniseView()
{
    // Each setColumnWidth/setRowHeight below comes back through onSectionResized into the model.
    // The lowered flag keeps those writes quiet until the single report at the end.
    m_changeFlag = false;
    const QVector<int> widths = m_model->colWidths();
    const QVector<int> heights = m_model->rowHeights();
    for (int i = 0; i < widths.size(); ++i)
        m_view->setColumnWidth(i, widths.at(i));
    for (int r = 0; r < heights.size(); ++r)
        m_view->setRowHeight(r, heights.at(r));
    m_changeFlag = true;
    emit contentChanged();
}

void KAVTableDialog::applyMerges()
{
    // Spans are rebuilt from nothing, so a merge the model has dropped also leaves the view.
    m_view->clearSpans();
    for (const tagMerge &m : m_model->merges())
        m_view->setSpan(m.row, m.col, m.rowSpan, m.colSpan);
}

void KAVTableDialog::fitRows()
{
    // The model fits its row heights first, and the view then takes all of them under a lowered
    // flag, with one report at the end.
    m_changeFlag = false;
    m_model->fitRowHeights();
    const QVector<int> heights = m_model->rowHeights();
    for (int r = 0; r < heights.size(); ++r)
        m_view->setRowHeight(r, heights.at(r));
    m_changeFlag = true;
    emit contentChanged();
}

void KAVTableDialog::setIcon(const QString &key, QPixmap &pixmap, const QColor &colour)
{
    // The member pixmap is refilled and wrapped in a new icon, so the same pixmap serves every
    // later colour change.
    pixmap.fill(colour);
    m_actions.value(key)->setIcon(QIcon(pixmap));
}

// ---- action handlers ------------------------------------------------------------------

void KAVTableDialog::onNewSheet()
{
    // Nothing changes if the new-sheet dialog is cancelled. Old spans are cleared before the model
    // takes its new shape, so none of them point outside the new sheet.
    if (m_newSheet->exec() != QDialog::Accepted)
        return;
    m_view->clearSpans();
    m_model->newSheet(m_newSheet->rows(), m_newSheet->cols());
    synchroniseView();
    notify();
}

void KAVTableDialog::onOpenExcel()
{
    // When m_chooser is set, it supplies the path in place of the file dialog. An empty result, as
    // from a cancel, loads nothing.
    const QString path = m_chooser ? m_chooser()
                                   : QFileDialog::getOpenFileName(nullptr, QStringLiteral("Excel files"), QString(),
                                                                  QStringLiteral("*.xlsx"));
    if (path.isEmpty())
        return;
    loadExcel(path);
}

void KAVTableDialog::onColourAction(const QString &type)
{
    // The chooser keeps the type and passes it back with the chosen colour to onColourSelected,
    // which decides what to recolour.
    m_colorChooser->setType(type);
    m_colorChooser->exec();
}

// The action has already toggled when triggered fires, so isChecked gives the new state, which
// every selected cell receives. A cell without a font starts from a default QFont.
void KAVTableDialog::onFontFlag(const QString &key)
{
    const QModelIndexList cells = selection();
    if (cells.isEmpty())
        return;
    const bool on = m_actions.value(key)->isChecked();
    for (const QModelIndex &i : cells) {
        const QVariant v = i.data(Qt::FontRole);
        QFont font = v.canConvert<QFont>() ? v.value<QFont>() : QFont();
        if (key == QLatin1String("bold"))
            font.setWeight(on ? kBold : kNormal);
        else if (key == QLatin1String("italic"))
            font.setStyle(on ? QFont::StyleItalic : QFont::StyleNormal);
        else
            font.setUnderline(on);
        m_model->setData(i, font, Qt::FontRole);
    }
    notify();
}

void KAVTableDialog::onClear()
{
    // Only the display text is emptied; fonts, colours and alignment stay.
    for (const QModelIndex &i : selection())
        m_model->setData(i, QString(), Qt::DisplayRole);
    notify();
}

void KAVTableDialog::onAlignment(const QString &key)
{
    // The pressed key becomes the only checked action of its group, and the other group keeps its
    // state, so one horizontal and one vertical alignment stay checked. Pressing a checked action
    // again unchecks it and then checks it back. For example, with right and top checked, every
    // selected cell gets 2 + 32 = 34.
    const QStringList horizontal{QStringLiteral("left"), QStringLiteral("HC"), QStringLiteral("right")};
    const QStringList vertical{QStringLiteral("top"), QStringLiteral("VC"), QStringLiteral("bottom")};
    const QStringList &group = horizontal.contains(key) ? horizontal : vertical;
    for (const QString &k : group)
        m_actions.value(k)->setChecked(k == key);
    auto checked = [this](const char *k) { return m_actions.value(QString::fromLatin1(k))->isChecked(); };
    const int h = checked("left") ? 1 : checked("right") ? 2 : 4;
    // Qt alignment bits: left 1, right 2 and centre 4 horizontally, and top 32, bottom 64 and
    // centre 128 vertically. An unchecked group falls back to its centre.
    const int v = checked("top") ? 32 : checked("bottom") ? 64 : 128;
    for (const QModelIndex &i : selection())
        m_model->setData(i, h + v, Qt::TextAlignmentRole);
    notify();
}

void KAVTableDialog::onSizeStep(bool columns, int step)
{
    int first = 0;
    // Without a selection, the step covers every column or row the model has. With a selection, it
    // covers the selection's span.
    int last = (columns ? m_model->colWidths().size() : m_model->rowHeights().size()) - 1;
    int top, left, bottom, right;
    if (selectionBox(&top, &left, &bottom, &right)) {
        first = columns ? left : top;
        last = columns ? right : bottom;
    }
    const int floor = columns ? kColumnFloor : kRowFloor;
    m_changeFlag = false;
    // Each section changes by one pixel in both view and model, under a lowered flag, with one
    // report at the end.
    for (int i = first; i <= last; ++i) {
        int size = columns ? m_view->columnWidth(i) : m_view->rowHeight(i);
        // When shrinking, the loop stops at the first section already at or below the floor, and
        // later sections are left unchanged. For example, column widths 20, 16 and 30 become 19,
        // 16 and 30.
        if (step < 0 && size <= floor)
            break;
        size += step;
        if (columns) {
            m_view->setColumnWidth(i, size);
            m_model->setColWidth(i, size);
        } else {
            m_view->setRowHeight(i, size);
            m_model->setRowHeight(i, size);
        }
    }
    m_changeFlag = true;
    emit contentChanged();
}

void KAVTableDialog::onMerge()
{
    int top, left, bottom, right;
    if (!selectionBox(&top, &left, &bottom, &right))
        return;
    // The model takes its block from the first and the last index it is given.
    const QModelIndexList corners{m_model->index(top, left), m_model->index(bottom, right)};
    // Spans are rebuilt only when the model accepts the merge. Either way, the attempt is
    // reported.
    if (m_model->mergeCells(corners))
        applyMerges();
    notify();
}

void KAVTableDialog::onSplit()
{
    // Every selected index goes to the model, which decides which merges it touches. The spans are
    // then rebuilt.
    const QModelIndexList cells = selection();
    if (cells.isEmpty())
        return;
    m_model->splitCells(cells);
    applyMerges();
    notify();
}

void KAVTableDialog::onInsert(bool columns)
{
    const QModelIndexList cells = selection();
    const int before = columns ? m_model->columnCount() : m_model->rowCount();
    // The insertion point is the first selected cell's row or column. Without a selection, it is
    // the last one the model has, or -1 when the model has none.
    int at = cells.isEmpty() ? before - 1 : (columns ? cells.first().column() : cells.first().row());
    if (columns)
        m_model->addColumn(at, 1);
    else
        m_model->addRow(at, 1);
    // At the table's limits the model adds nothing: nothing changed, nothing to report.
    if ((columns ? m_model->columnCount() : m_model->rowCount()) == before)
        return;
    // An empty table gives -1 as the position, which is raised to 0 before the view is sized.
    at = std::max(at, 0);
    m_changeFlag = false;
    // The flag is lowered while the view takes the new section's size. A column uses the model's
    // width at that position, and a row always uses kInsertedRowHeight.
    if (columns)
        m_view->setColumnWidth(at, m_model->colWidths().value(at));
    else
        m_view->setRowHeight(at, kInsertedRowHeight);
    m_changeFlag = true;
    applyMerges();
    notify();
}

void KAVTableDialog::onDelete(bool columns)
{
    int top, left, bottom, right;
    // Every column or row the selection spans is deleted in one call. For example, columns 2 to 4
    // give deleteColumn(2, 3).
    if (!selectionBox(&top, &left, &bottom, &right))
        return;
    if (columns)
        m_model->deleteColumn(left, right - left + 1);
    else
        m_model->deleteRow(top, bottom - top + 1);
    applyMerges();
    notify();
}

void KAVTableDialog::onAutoHeight()
{
    fitRows();
}

void KAVTableDialog::onFontBox(int index)
{
    // The family comes from the internal names at the box index, not from the shown text. An index
    // beyond the internal names gives an empty family.
    const QString family = m_internalNames.value(index);
    for (const QModelIndex &i : selection()) {
        const QVariant v = i.data(Qt::FontRole);
        QFont font = v.canConvert<QFont>() ? v.value<QFont>() : QFont();
        font.setFamily(family);
        m_model->setData(i, font, Qt::FontRole);
    }
    notify();
}

void KAVTableDialog::onSizeBox(int index)
{
    // The font is sized in pixels from the item's number, so "13" gives setPixelSize(13). The
    // other font properties of each cell stay as they were.
    const int pixels = m_sizeBox->itemText(index).toInt();
    for (const QModelIndex &i : selection()) {
        const QVariant v = i.data(Qt::FontRole);
        QFont font = v.canConvert<QFont>() ? v.value<QFont>() : QFont();
        font.setPixelSize(pixels);
        m_model->setData(i, font, Qt::FontRole);
    }
    notify();
}

void KAVTableDialog::onColourSelected(const QString &type, const QString &clr)
{
    // The grid colour applies to the whole table without needing a selection. Text and background
    // colours need at least one selected cell, and any other type is ignored.
    if (type == QLatin1String("grid")) {
        setGridColor(QColor(clr));
        return;
    }
    const bool text = type == QLatin1String("font");
    if (!text && type != QLatin1String("background"))
        return;
    const QModelIndexList cells = selection();
    if (cells.isEmpty())
        return;
    const QColor colour(clr);
    (text ? m_textColor : m_backColor) = colour;
    for (const QModelIndex &i : cells)
        m_model->setData(i, colourValue(colour), text ? Qt::ForegroundRole : Qt::BackgroundRole);
    if (text)
        setIcon(QStringLiteral("textColor"), m_textPixmap, colour);
    else
        setIcon(QStringLiteral("backColor"), m_backPixmap, colour);
    notify();
}

// Loads the pressed cell's format into the tool bars and colour icons, so the next action starts
// from that cell's state.
void KAVTableDialog::onPressed(const QModelIndex &index)
{
    const QVariant v = index.data(Qt::FontRole);
    const QFont font = v.canConvert<QFont>() ? v.value<QFont>() : QFont();
    const int family = m_internalNames.indexOf(font.family());
    // A family missing from the internal names selects a fixed entry of the box.
    m_fontBox->setCurrentIndex(family < 0 ? 3 : family);
    // A font set in points has no pixel size, and the size box then keeps its previous value.
    if (font.pixelSize() > 0)
        m_sizeBox->setCurrentText(QString::number(font.pixelSize()));
    m_actions.value(QStringLiteral("bold"))->setChecked(font.weight() > kBoldAbove);
    m_actions.value(QStringLiteral("italic"))->setChecked(font.style() != QFont::StyleNormal);
    m_actions.value(QStringLiteral("underline"))->setChecked(font.underline());

    m_textColor = index.data(Qt::ForegroundRole).value<QColor>();
    m_backColor = index.data(Qt::BackgroundRole).value<QColor>();
    setIcon(QStringLiteral("textColor"), m_textPixmap, m_textColor);
    setIcon(QStringLiteral("backColor"), m_backPixmap, m_backColor);

    // Each alignment action is checked when its Qt bit is set in the cell's alignment. An
    // alignment of 0 leaves all six unchecked.
    const int a = index.data(Qt::TextAlignmentRole).toInt();
    const struct
    {
        const char *key;
        int flag;
    } marks[] = {{"left", 1}, {"HC", 4}, {"right", 2}, {"top", 32}, {"VC", 128}, {"bottom", 64}};
    for (const auto &mark : marks)
        m_actions.value(QString::fromLatin1(mark.key))->setChecked(a & mark.flag);
}

void KAVTableDialog::onSectionResized(bool columns, int logicalIndex, int newSize)
{
    // Written even while the flag is down: bulk size changes reach the model through here.
    const int got = columns ? m_model->setColWidth(logicalIndex, newSize)
                            : m_model->setRowHeight(logicalIndex, newSize);
    // The model returns the size it kept. Setting the view back to that size calls this handler
    // again with a size the model accepts.
    if (got < newSize) {
        // The table's extent limit: the view shows the size the table keeps, and says why
        // once the gesture is over.
        if (columns)
            m_view->setColumnWidth(logicalIndex, got);
        else
            m_view->setRowHeight(logicalIndex, got);
        // At most one note is queued per pass of the event loop, so the clipped resizes of a
        // single drag or bulk update share one message box.
        if (!m_limitNoteDue) {
            m_limitNoteDue = true;
            QTimer::singleShot(0, this, [this] {
                m_limitNoteDue = false;
                onMessage(tr("A sheet's table may be at most %1 pixels high and %1 pixels wide, so the row or column was made only as large as still fits.")
                              .arg(KAVTableModel::kMaxExtent));
            });
        }
    }
    notify();
}

void KAVTableDialog::onDataChanged(const QVector<int> &roles)
{
    // Only a change whose role list is exactly EditRole, as a cell edit sends, is reported here.
    // The handlers report their other role changes themselves.
    if (roles.size() == 1 && roles.first() == Qt::EditRole)
        notify();
}

void KAVTableDialog::onMessage(const QString &msg)
{
    QMessageBox::information(this, QStringLiteral("Info"), msg, QMessageBox::Ok);
}

void KAVTableDialog::onFindSheets(const QString &)
{
    // The model's own list: worksheet names may hold the "," that joins the signal's text.
    const QStringList names = m_model->sheetNames();
    m_sheetChooser->setItems(names);
    if (m_sheetChooser->exec() != QDialog::Accepted)
        return;
    const int index = m_sheetChooser->selectedIndex();
    // A cancelled chooser or an index outside the list reads no sheet.
    if (index < 0 || index >= names.size())
        return;
    readSheet(names.at(index));
}

void KAVTableDialog::onLoadSuccess(bool resetRowColumn)
{
    // The view takes the model's sizes only when the load reset rows and columns, but spans are
    // always rebuilt from the loaded merges.
    if (resetRowColumn)
        synchroniseView();
    applyMerges();
}
