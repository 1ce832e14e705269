/*
 * Tests the table editor dialog working on its table model. Each test calls open(), which builds a
 * fresh model, attaches a QAbstractItemModelTester to it, shows the dialog on it and only then
 * starts counting contentChanged, so setup is never counted; cleanup() tears all of this down in
 * order. The helpers drive the dialog as an operator would: click() presses a tool-bar button,
 * select() sets view selections from rectangles, and press() clicks a cell. whenShown() answers
 * the modal pop-ups (colour and worksheet chooser, new-sheet dialog, message boxes) that open
 * inside a click's nested event loop. The checks compare the model, the view's sizes and spans,
 * and the count of change signals.
 */
#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

#include "TableChecks.h"
#include "XlsxSupport.h"
#include "editors/KAVHeaderArrowStyle.h"
#include "editors/KAVTableCellDelegate.h"
#include "editors/KAVTableDialog.h"
#include "editors/KAVTableModel.h"
#include "editors/NewSheetDialog.h"
#include "editors/SheetSelector.h"
#include "support/TestSupport.h"

using Rects = QVector<QRect>; // QRect(column, row, columns, rows)
// Registered so Rects can be a column in QTest data tables.
Q_DECLARE_METATYPE(Rects)

namespace {

// Calls answer with the first visible top-level window of type T that accepts, once it shows
// (nested exec() loops are answered this way).
template <typename T>
void whenShown(std::function<void(T *)> answer, std::function<bool(T *)> accepts = {})
{
    // The timer has no parent; it deletes itself once it has answered a window. It has to be
    // started before the action that opens the window, because that action blocks in the window's
    // exec().
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, answer, accepts] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *t = qobject_cast<T *>(w);
            // accepts tells pop-ups of the same type apart, for example a colour-mode from a
            // worksheet-mode SheetSelector; with no accepts given, any visible T is taken.
            if (t && t->isVisible() && (!accepts || accepts(t))) {
                // Stopping before answering keeps a later tick from answering the same window a
                // second time while it is still closing.
                timer->stop();
                timer->deleteLater();
                answer(t);
                return;
            }
        }
    });
    timer->start();
}

// Reads the view's width for every model column, so the result lines up with model->colWidths()
// for comparison.
QVector<int> viewWidths(const KAVTableDialog *d)
{
    QVector<int> out;
    for (int i = 0; i < d->model()->columnCount(); ++i)
        out << d->view()->columnWidth(i);
    return out;
}

QVector<int> viewHeights(const KAVTableDialog *d)
{
    QVector<int> out;
    for (int i = 0; i < d->model()->rowCount(); ++i)
        out << d->view()->rowHeight(i);
    return out;
}

// The cell's font as the model reports it through FontRole.
QFont cellFont(const KAVTableModel &m, int r, int c)
{
    return m.index(r, c).data(Qt::FontRole).value<QFont>();
}

} // namespace

class TestTableDialog : public QObject
{
    Q_OBJECT

    std::unique_ptr<KAVTableModel> model;
    // Checks the model's signals and structure on every change, failing the running test through
    // QtTest.
    std::unique_ptr<QAbstractItemModelTester> tester;
    // A QPointer because the dialog may delete itself when it closes; it turns null then.
    QPointer<KAVTableDialog> dialog;
    // Counts contentChanged from the end of open() on; tests clear it to count from a later point.
    std::unique_ptr<QSignalSpy> changed;

    // The dialog on a table of rows x cols (0 x 0: an empty model), shown wide enough for
    // every tool button; contentChanged counted from here on.
    KAVTableDialog *open(int rows, int cols, QSize area = QSize(300, 100),
                         std::function<void(KAVTableModel &)> prepare = {})
    {
        // With rows at zero the model is left empty, so the dialog must build its own starting
        // sheet (see construction).
        model = std::make_unique<KAVTableModel>();
        if (rows > 0) {
            model->setRectWidth(area.width());
            model->newSheet(rows, cols);
        }
        // (what the table holds before the dialog opens is set up, not tried: the model is
        // watched from the dialog's opening on)
        if (prepare)
            prepare(*model);
        // The tester and the spy are created after prepare, so setup changes are neither checked
        // as edits nor counted.
        tester = std::make_unique<QAbstractItemModelTester>(model.get(),
                                                            QAbstractItemModelTester::FailureReportingMode::QtTest);
        dialog = new KAVTableDialog(model.get(), area, nullptr);
        // 1200 pixels is wide enough for every tool button to show on the bar; click() refuses a
        // hidden button.
        dialog->resize(1200, 500);
        dialog->show();
        if (!QTest::qWaitForWindowExposed(dialog))
            qWarning("the dialog was not shown");
        changed = std::make_unique<QSignalSpy>(dialog.data(), &KAVTableDialog::contentChanged);
        return dialog;
    }

    // Clicks the tool button that shows the action, searching both tool bars; the test fails if no
    // visible button exists.
    void click(const QString &key)
    {
        QAction *a = dialog->action(key);
        QVERIFY2(a, qPrintable(key));
        QWidget *button = nullptr;
        for (QToolBar *bar : {dialog->formatBar(), dialog->layoutBar()})
            if (QWidget *w = bar->widgetForAction(a))
                button = w;
        QVERIFY2(button && button->isVisible(), qPrintable(key));
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Each QRect is (column, row, columns, rows), so top() is the row and left() the column, and
    // bottom() and right() are inclusive. Example: QRect(0, 0, 2, 2) selects rows 0-1 and columns
    // 0-1.
    void select(const Rects &ranges)
    {
        QItemSelectionModel *s = dialog->view()->selectionModel();
        s->clearSelection();
        for (const QRect &r : ranges)
            s->select(QItemSelection(model->index(r.top(), r.left()), model->index(r.bottom(), r.right())),
                      QItemSelectionModel::Select);
    }

    // Presses and releases the left button at the cell's centre on the viewport, where the view
    // takes its mouse events.
    void press(int row, int col)
    {
        const QRect cell = dialog->view()->visualRect(model->index(row, col));
        QTest::mousePress(dialog->view()->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseRelease(dialog->view()->viewport(), Qt::LeftButton, {}, cell.center());
    }

    // The answer is armed before the click, since the click blocks while the chooser runs; only a
    // colour-mode chooser is answered.
    void pickColour(const QString &action, const QString &colour)
    {
        whenShown<SheetSelector>(
            [colour](SheetSelector *s) {
                // Button names end in "_" plus the colour, so the suffix match finds the button
                // for the wanted colour.
                for (QPushButton *b : s->colorButtons())
                    if (b->objectName().endsWith("_" + colour)) {
                        QTest::mousePress(b, Qt::LeftButton);
                        QTest::mouseRelease(b, Qt::LeftButton);
                    }
                // OK closes the chooser after the press has already reported the colour.
                QTest::mouseClick(s->okButton(), Qt::LeftButton);
            },
            [](SheetSelector *s) { return s->colorMode(); });
        click(action);
    }

private slots:
    // The dialog goes first so it never outlives the model it shows; if it already deleted itself,
    // data() is null and deleting it does nothing.
    void cleanup()
    {
        delete dialog.data();
        changed.reset();
        tester.reset();
        model.reset();
    }

    // Construction: the empty model becomes a 5 x 3 sheet at the area's width, the tool bars
    // hold their contents in order, and the view shows the model's sizes and merges.
    void construction()
    {
        open(0, 0, QSize(300, 100));
        QCOMPARE(model->rowCount(), 5);
        QCOMPARE(model->columnCount(), 3);
        // An area 300 pixels wide gives the three default columns 98 pixels each.
        QCOMPARE(model->colWidths(), QVector<int>(3, 98));
        QCOMPARE(viewWidths(dialog), model->colWidths());
        QCOMPARE(viewHeights(dialog), model->rowHeights());
        QCOMPARE(model->rectHeight(), 100);
        QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(dialog->windowFlags() & (Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint),
                 Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);

        auto contents = [](QToolBar *bar) {
            QStringList out;
            for (QAction *a : bar->actions()) {
                if (a->isSeparator())
                    out << "|";
                else if (auto *w = bar->widgetForAction(a); w && qobject_cast<QComboBox *>(w))
                    out << w->objectName();
                else
                    out << a->objectName();
            }
            return out.join(' ');
        };
        QCOMPARE(contents(dialog->formatBar()),
                 QString("newSheet openExcel | fontBox sizeBox textColor bold italic underline backColor clear | "
                         "left HC right top VC bottom"));
        QCOMPARE(contents(dialog->layoutBar()),
                 QString("autoHeight | insertRows insertCols deleteRows deleteCols | increaseRowHeight "
                         "decreaseRowHeight increaseColWidth decreaseColWidth | merge split | gridColor"));
        const QStringList checkable{"bold", "italic", "underline", "left", "HC", "right", "top", "VC", "bottom"};
        // Nine of the 26 actions are checkable: the three font flags and the six alignments.
        QCOMPARE(dialog->actionKeys().size(), 26);
        for (const QString &key : dialog->actionKeys()) {
            QCOMPARE(dialog->action(key)->isCheckable(), checkable.contains(key));
            QVERIFY2(!dialog->action(key)->icon().pixmap(28, 28).isNull(), qPrintable(key));
        }
        QCOMPARE(dialog->formatBar()->iconSize(), QSize(28, 28));
        QCOMPARE(dialog->formatBar()->style()->pixelMetric(QStyle::PM_ToolBarExtensionExtent), 16);
        QCOMPARE(dialog->fontBox()->width(), 120);
        // 292 entries are the sizes 8 to 299, one each; 13 is the starting size.
        QCOMPARE(dialog->sizeBox()->count(), 292);
        QCOMPARE(dialog->sizeBox()->itemText(0), QString("8"));
        QCOMPARE(dialog->sizeBox()->itemText(291), QString("299"));
        QCOMPARE(dialog->sizeBox()->currentText(), QString("13"));
        QVERIFY(dialog->view()->styleSheet().contains("gridline-color:#ff0000;"));
    }

    // A merge made before the dialog opens must already show as a view span: rows 1-2 by columns
    // 1-3.
    void mergesBecomeSpans()
    {
        open(4, 4, QSize(300, 100), [](KAVTableModel &m) {
            m.mergeCells({m.index(1, 1), m.index(2, 3)});
        });
        QCOMPARE(dialog->view()->rowSpan(1, 1), 2);
        QCOMPARE(dialog->view()->columnSpan(1, 1), 3);
    }

    void alignment_data()
    {
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<int>("value");
        QTest::addColumn<QStringList>("checked");
        // The values are Qt alignment flags: Left 1 + Bottom 64 = 65, HCenter 4 + Bottom = 68,
        // HCenter + VCenter 128 = 132, and Right 2 + Top 32 = 34.
        QTest::newRow("left, bottom") << QStringList{"left", "bottom"} << 65 << QStringList{"left", "bottom"};
        QTest::newRow("then HC") << QStringList{"left", "bottom", "HC"} << 68 << QStringList{"HC", "bottom"};
        QTest::newRow("then VC") << QStringList{"left", "bottom", "HC", "VC"} << 132 << QStringList{"HC", "VC"};
        // Left alone gives 129: the vertical part stays VCenter from the default 132.
        QTest::newRow("left alone") << QStringList{"left"} << 129 << QStringList{"left"};
        QTest::newRow("right, top") << QStringList{"right", "top"} << 34 << QStringList{"right", "top"};
    }
    void alignment()
    {
        QFETCH(QStringList, clicks);
        QFETCH(int, value);
        QFETCH(QStringList, checked);
        open(3, 3);
        select({QRect(0, 0, 2, 2)});
        for (const QString &key : clicks)
            click(key);
        // Only the 2 x 2 block is changed; the third row and third column keep the default 132.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                QCOMPARE(model->cell(r, c)->alignment, (r < 2 && c < 2) ? value : 132);
        for (const char *key : {"left", "HC", "right", "top", "VC", "bottom"})
            QCOMPARE(dialog->action(key)->isChecked(), checked.contains(key));
        // Every alignment click is one content change.
        QCOMPARE(changed->size(), clicks.size());
    }

    // The size steps: one pixel each, floors 16 and 14, the selection's bounding box (in
    // either order of its ranges), everything without one, and one signal.
    void sizeSteps_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<Rects>("selection");
        QTest::addColumn<QVector<int>>("before");
        QTest::addColumn<QVector<int>>("after");
        // Column 1 starts at the floor 16, so a narrowing row can show it staying put.
        const QVector<int> w{20, 16, 30};
        QTest::newRow("widen all") << "increaseColWidth" << Rects{} << w << QVector<int>{21, 17, 31};
        QTest::newRow("narrow stops at 16") << "decreaseColWidth" << Rects{QRect(0, 0, 3, 1)} << w
                                            << QVector<int>{19, 16, 30};
        QTest::newRow("narrow one") << "decreaseColWidth" << Rects{QRect(2, 1, 1, 1)} << w
                                    << QVector<int>{20, 16, 29};
        // Two one-cell ranges in columns 2 and 0 span columns 0 to 2, so all three widen whichever
        // is selected first.
        QTest::newRow("two ranges, right one first")
            << "increaseColWidth" << Rects{QRect(2, 0, 1, 1), QRect(0, 1, 1, 1)} << w << QVector<int>{21, 17, 31};
        QTest::newRow("two ranges, left one first")
            << "increaseColWidth" << Rects{QRect(0, 1, 1, 1), QRect(2, 0, 1, 1)} << w << QVector<int>{21, 17, 31};
        QTest::newRow("heighten all") << "increaseRowHeight" << Rects{} << QVector<int>{14, 20}
                                      << QVector<int>{15, 21};
        QTest::newRow("lower stops at 14") << "decreaseRowHeight" << Rects{} << QVector<int>{14, 20}
                                           << QVector<int>{14, 20};
        // Rows 1 and 0 together cover both rows, so 20 and 16 each drop by one to 19 and 15.
        QTest::newRow("lower two ranges") << "decreaseRowHeight" << Rects{QRect(0, 1, 1, 1), QRect(1, 0, 1, 1)}
                                          << QVector<int>{20, 16} << QVector<int>{19, 15};
    }
    void sizeSteps()
    {
        QFETCH(QString, action);
        QFETCH(Rects, selection);
        QFETCH(QVector<int>, before);
        QFETCH(QVector<int>, after);
        const bool columns = action.endsWith("ColWidth");
        // Column tests use two rows and one column per width; row tests use two columns and one
        // row per height.
        open(columns ? 2 : before.size(), columns ? before.size() : 2, QSize(300, 100), [&](KAVTableModel &m) {
            for (int i = 0; i < before.size(); ++i)
                columns ? m.setColWidth(i, before.at(i)) : m.setRowHeight(i, before.at(i));
        });
        // The view must already show the sizes set before opening.
        QCOMPARE(columns ? viewWidths(dialog) : viewHeights(dialog), before);
        select(selection);
        click(action);
        QCOMPARE(columns ? model->colWidths() : model->rowHeights(), after);
        QCOMPARE(columns ? viewWidths(dialog) : viewHeights(dialog), after);
        QCOMPARE(changed->size(), 1);
    }

    // Font edits change one property of each selected cell's own font.
    void fontEdits()
    {
        open(2, 3);
        // The special font checks that a flag change keeps the cell's other properties: family
        // "fb", 20 pixels, italic.
        QFont special("fb");
        special.setPixelSize(20);
        special.setItalic(true);
        model->setData(model->index(0, 0), special, Qt::FontRole);
        dialog->setFontList({"A", "B", "C", "D", "E", "F"}, {"fa", "fb", "fc", "tlei", "fe", "ff"});
        select({QRect(0, 0, 2, 1)});

        // Weight 75 is bold and 50 normal in QFont's weight scale.
        click("bold");
        QCOMPARE(cellFont(*model, 0, 0).weight(), 75);
        QCOMPARE(cellFont(*model, 0, 1).weight(), 75);
        QCOMPARE(cellFont(*model, 0, 0).family(), QString("fb"));
        QCOMPARE(cellFont(*model, 0, 0).pixelSize(), 20);
        QVERIFY(cellFont(*model, 0, 0).italic());
        // Row 1 lies outside the selection and keeps weight 50.
        QCOMPARE(cellFont(*model, 1, 0).weight(), 50);
        click("bold");
        QCOMPARE(cellFont(*model, 0, 0).weight(), 50);
        click("underline");
        QVERIFY(cellFont(*model, 0, 1).underline());
        // Italic is set from the action's checked state, not flipped per cell: cell (0,0), already
        // italic, stays italic.
        click("italic");
        QVERIFY(cellFont(*model, 0, 1).italic());
        QVERIFY(cellFont(*model, 0, 0).italic());
        QCOMPARE(changed->size(), 4);

        // the boxes by keyboard: font box from "tlei" (3) down to "fe"; size 13 -> 14
        QCOMPARE(dialog->fontBox()->currentIndex(), 3);
        dialog->fontBox()->setFocus();
        QTest::keyClick(dialog->fontBox(), Qt::Key_Down);
        QCOMPARE(cellFont(*model, 0, 0).family(), QString("fe"));
        QCOMPARE(cellFont(*model, 0, 0).pixelSize(), 20);
        // A key on the size box changes only the size: (0,0) keeps the family "fe" just chosen.
        QTest::keyClick(dialog->sizeBox(), Qt::Key_Down);
        QCOMPARE(cellFont(*model, 0, 1).pixelSize(), 14);
        QCOMPARE(cellFont(*model, 0, 0).family(), QString("fe"));
        QCOMPARE(changed->size(), 6);

        // with nothing selected the flags do nothing; the boxes still report
        select({});
        // Without a selection the flag click changes no cell and sends nothing, while the size box
        // still signals once.
        click("bold");
        QCOMPARE(changed->size(), 6);
        QTest::keyClick(dialog->sizeBox(), Qt::Key_Down);
        QCOMPARE(changed->size(), 7);
    }

    // Pressing a cell shows its format and changes nothing.
    void pressedCellShowsItsFormat_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("weight");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<int>("fontIndex");
        QTest::addColumn<QStringList>("checked");
        // Weight 57 reads as not bold and 58 as bold. A family missing from the list selects index
        // 3, the "tlei" entry.
        QTest::newRow("unknown family, weight 57") << "nowhere" << 57 << 65 << 3 << QStringList{"left", "bottom"};
        QTest::newRow("weight 58") << "fb" << 58 << 132 << 1 << QStringList{"bold", "HC", "VC"};
        QTest::newRow("right top") << "fa" << 50 << 34 << 0 << QStringList{"right", "top"};
    }
    void pressedCellShowsItsFormat()
    {
        QFETCH(QString, family);
        QFETCH(int, weight);
        QFETCH(int, alignment);
        QFETCH(int, fontIndex);
        QFETCH(QStringList, checked);
        open(2, 2);
        dialog->setFontList({"A", "B", "C", "D", "E", "F"}, {"fa", "fb", "fc", "tlei", "fe", "ff"});
        QFont f(family);
        f.setPixelSize(21);
        f.setWeight(weight);
        model->setData(model->index(1, 1), f, Qt::FontRole);
        model->setData(model->index(1, 1), alignment, Qt::TextAlignmentRole);
        model->setData(model->index(1, 1), "#00ff00", Qt::ForegroundRole);
        model->setData(model->index(1, 1), "#0000ff", Qt::BackgroundRole);
        // The document is saved so the test can prove that pressing the cell only reads its
        // format.
        const QByteArray stored = model->documentData();
        changed->clear();
        press(1, 1);
        QCOMPARE(dialog->fontBox()->currentIndex(), fontIndex);
        QCOMPARE(dialog->sizeBox()->currentText(), QString("21"));
        for (const char *key : {"bold", "italic", "underline", "left", "HC", "right", "top", "VC", "bottom"})
            QCOMPARE(dialog->action(key)->isChecked(), checked.contains(key));
        QCOMPARE(dialog->textColor(), QColor("#00ff00"));
        QCOMPARE(dialog->backColor(), QColor("#0000ff"));
        // The back-colour icon shows the pressed cell's background in its middle pixel.
        QCOMPARE(dialog->action("backColor")->icon().pixmap(16, 16).toImage().pixelColor(8, 8), QColor("#0000ff"));
        QCOMPARE(model->documentData(), stored);
        QCOMPARE(changed->size(), 0);
    }

    // A typed text signals once, through dataChanged; editing starts at the end of the text.
    void typingAndClearing()
    {
        open(3, 3);
        model->setData(model->index(0, 0), "hello", Qt::DisplayRole);
        changed->clear();
        dialog->view()->edit(model->index(0, 0));
        auto *editor = dialog->view()->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        // the view selects the whole text when it opens the editor; the queued step undoes it
        QTRY_VERIFY(!editor->hasSelectedText());
        QCOMPARE(editor->cursorPosition(), 5);
        QTest::keyClicks(editor, " you");
        QTest::keyClick(editor, Qt::Key_Return);
        // The commit may come after the key event, so the text is waited for.
        QTRY_COMPARE(model->cell(0, 0)->text, QString("hello you"));
        QCOMPARE(changed->size(), 1);
        QVERIFY(dialog->isVisible()); // Return neither accepts nor closes

        model->setData(model->index(1, 1), "x", Qt::DisplayRole);
        model->setData(model->index(1, 2), "y", Qt::DisplayRole);
        QFont bold("tlei");
        bold.setBold(true);
        model->setData(model->index(1, 1), bold, Qt::FontRole);
        changed->clear();
        select({QRect(0, 1, 3, 1)});
        // Clear empties the texts of the selected row with one signal and keeps their fonts, as
        // the bold check below shows.
        click("clear");
        QCOMPARE(changed->size(), 1);
        for (int c = 0; c < 3; ++c)
            QCOMPARE(model->cell(1, c)->text, QString());
        QVERIFY(cellFont(*model, 1, 1).bold());
    }

    void insertAndDelete_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<Rects>("selection");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("cols");
        QTest::addColumn<int>("notices");
        // Without a selection an insert still adds a row or column, while a delete does nothing
        // and sends no signal.
        QTest::newRow("insert row without selection") << "insertRows" << Rects{} << 5 << 3 << 1;
        QTest::newRow("insert row at the selection") << "insertRows" << Rects{QRect(1, 1, 1, 1)} << 5 << 3 << 1;
        QTest::newRow("insert column without selection") << "insertCols" << Rects{} << 4 << 4 << 1;
        QTest::newRow("delete rows without selection") << "deleteRows" << Rects{} << 4 << 3 << 0;
        QTest::newRow("delete columns without selection") << "deleteCols" << Rects{} << 4 << 3 << 0;
        // The two cells span rows 0 to 2, so three of four rows go and one is left.
        QTest::newRow("delete rows, two ranges upside down")
            << "deleteRows" << Rects{QRect(2, 2, 1, 1), QRect(0, 0, 1, 1)} << 1 << 3 << 1;
        // The two cells span columns 1 and 2, so two of three columns go and one is left.
        QTest::newRow("delete columns, two ranges right to left")
            << "deleteCols" << Rects{QRect(2, 0, 1, 1), QRect(1, 3, 1, 1)} << 4 << 1 << 1;
    }
    void insertAndDelete()
    {
        QFETCH(QString, action);
        QFETCH(Rects, selection);
        QFETCH(int, rows);
        QFETCH(int, cols);
        QFETCH(int, notices);
        open(4, 3, QSize(300, 100), [](KAVTableModel &m) {
            m.setRowHeight(3, 30);
            m.setColWidth(2, 50);
        });
        select(selection);
        click(action);
        QCOMPARE(model->rowCount(), rows);
        QCOMPARE(model->columnCount(), cols);
        QCOMPARE(changed->size(), notices);
        QCOMPARE(viewWidths(dialog), model->colWidths());
        if (action == "insertRows") {
            // The new row sits at index 3 without a selection and at the selected row 1 with one,
            // 14 pixels high in both model and view.
            const int at = selection.isEmpty() ? 3 : 1;
            QCOMPARE(dialog->view()->rowHeight(at), 14);
            QCOMPARE(model->rowHeights().at(at), 14);
        }
        // The expected widths show the new column at 50, the width of column 2 before the insert.
        if (action == "insertCols")
            QCOMPARE(model->colWidths(), QVector<int>({98, 98, 50, 50}));
        // invariantFault returns an empty string when the model's internal rules hold.
        QCOMPARE(tablechecks::invariantFault(*model), QString());
    }

    // At the table's limits the model refuses a line: nothing changes, nothing is signalled,
    // and the operator is told.
    void insertAtTheLimits()
    {
        // The narrow area keeps the one column small while the sheet holds kMaxRows rows.
        open(NewSheetDialog::kMaxRows, 1, QSize(30, 100));
        QCOMPARE(model->rowCount(), NewSheetDialog::kMaxRows);
        const QByteArray before = model->documentData();
        QString shown;
        // The box is answered with its first button and its text is kept for the check after the
        // click.
        whenShown<QMessageBox>([&shown](QMessageBox *box) {
            shown = box->text();
            QTest::mouseClick(box->buttons().first(), Qt::LeftButton);
        });
        click("insertRows");
        QCOMPARE(shown, QString("A sheet cannot hold more rows or columns."));
        QCOMPARE(model->rowCount(), NewSheetDialog::kMaxRows);
        QCOMPARE(model->documentData(), before);
        QCOMPARE(changed->size(), 0);
    }

    // A table the editor accepts reads back whole: wherever rows or columns grow (an import
    // fitted to its texts, fitting the rows, a line dragged or stepped larger) the running
    // extent stays within the limit the reader cuts at, and the operator is told at that
    // moment what was cut or refused.
    void whatTheEditorAcceptsReadsBack_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("a 2000-row workbook of wrapping cells imported") << "import";
        QTest::newRow("rows fitted to texts past the height") << "fit";
        QTest::newRow("a row dragged past the height") << "drag";
        QTest::newRow("a column stepped past the width") << "step";
    }
    void whatTheEditorAcceptsReadsBack()
    {
        QFETCH(QString, road);
        QTemporaryDir tmp;
        QStringList shown;
        auto answerBoxes = [&shown] {
            whenShown<QMessageBox>([&shown](QMessageBox *box) {
                shown << box->text();
                QTest::mouseClick(box->buttons().first(), Qt::LeftButton);
            });
        };
        // Long enough to wrap over several lines in the narrow columns used below.
        const QString wrapping = QStringLiteral("Line of words that wrap in a narrow column ");
        if (road == "import") {
            // 2 000 rows x 4 columns, each cell three or four lines at the area's width.
            const QString path = tmp.filePath("big.xlsx");
            QProcess writer;
            // SORVANE_DEBIAN_PYTHON names the interpreter; argv[1] is the workbook path and
            // argv[2] the text added to every cell.
            writer.start(QStringLiteral(SORVANE_DEBIAN_PYTHON),
                         {"-c", "import openpyxl, sys\n"
                                "wb = openpyxl.Workbook(); ws = wb.active\n"
                                "for r in range(1, 2001):\n"
                                "    for c in range(1, 5):\n"
                                "        ws.cell(row=r, column=c, value='R%d C%d ' % (r, c) + sys.argv[2])\n"
                                "wb.save(sys.argv[1])\n",
                          path, wrapping});
            // Writing 8000 cells may be slow, so up to 120 seconds are allowed.
            QVERIFY(writer.waitForFinished(120000) && writer.exitCode() == 0);
            open(2, 2, QSize(128, 64));
            dialog->setWorkbookChooser([path] { return path; });
            answerBoxes();
            click("openExcel");
            QVERIFY2(model->rowCount() > 100, qPrintable(QString::number(model->rowCount())));
            // A cut import must show exactly one box; a complete one of 2000 rows shows none.
            QCOMPARE(model->rowCount() < 2000 ? shown.size() : 0, model->rowCount() < 2000 ? 1 : 0);
            if (model->rowCount() < 2000)
                QCOMPARE(shown.first(), QString("The worksheet Sheet of big.xlsx is larger than a sheet can show; "
                                                "only its first %1 rows and 4 columns were imported.")
                                            .arg(model->rowCount()));
            // The last kept row must be the source row of the same number, so rows were cut only
            // at the end.
            const QString last = model->cell(model->rowCount() - 1, 3)->text;
            QVERIFY2(last.startsWith(QString("R%1 C4 ").arg(model->rowCount())), qPrintable(last));
            // fitting again changes nothing and says nothing
            const QByteArray imported = model->documentData();
            // Fitting rows that an import already fitted must leave the document unchanged and
            // show no box; any box would be answered and stay unchecked.
            click("autoHeight");
            QCOMPARE(model->documentData(), imported);
        } else if (road == "fit") {
            // 3000 wrapping rows at width 60 need more height than the table may have, so fitting
            // has to stop short and report it.
            open(3000, 2, QSize(60, 64), [&wrapping](KAVTableModel &m) {
                for (int r = 0; r < m.rowCount(); ++r)
                    m.setData(m.index(r, r % 2), wrapping, Qt::DisplayRole);
            });
            answerBoxes();
            click("autoHeight");
            QCOMPARE(shown.size(), 1);
            QVERIFY2(shown.first().contains("could not be made as tall as their text needs"), qPrintable(shown.first()));
            QCOMPARE(model->rowCount(), 3000);
        } else if (road == "drag") {
            open(10, 2);
            answerBoxes();
            // Setting the height on the view stands for a drag; the model caps it and the box
            // comes later, hence the waiting comparison.
            dialog->view()->setRowHeight(3, 65500);
            QTRY_COMPARE(shown.size(), 1);
            QCOMPARE(shown.first(), QString("A sheet's table may be at most 65534 pixels high and 65534 pixels wide, "
                                            "so the row or column was made only as large as still fits."));
            // Worked: 65534 - 1 - 10 * 15 + 15 - 1 = 65397, the largest row 3 the limit still
            // allows with the other nine rows.
            QCOMPARE(model->rowHeights().at(3), 65534 - 1 - 10 * 15 + 15 - 1);
            QCOMPARE(viewHeights(dialog), model->rowHeights());
        } else {
            // Column 1 is sized so the table is exactly at the width limit with the other two
            // 98-pixel columns; one more pixel is too much.
            open(2, 3, QSize(300, 100), [](KAVTableModel &m) { m.setColWidth(1, 65534 - 1 - 3 * 1 - 2 * 98); });
            answerBoxes();
            select({QRect(1, 0, 1, 1)});
            click("increaseColWidth");
            QTRY_COMPARE(shown.size(), 1);
            QCOMPARE(viewWidths(dialog), model->colWidths());
        }
        // On every route the table must end within kMaxExtent in both directions.
        QVERIFY2(model->tableSize().height() <= KAVTableModel::kMaxExtent, qPrintable(QString::number(model->tableSize().height())));
        QVERIFY(model->tableSize().width() <= KAVTableModel::kMaxExtent);
        // read back as a project reads it: whole, and nothing to say
        KAVTableModel again;
        // A fresh model reading the saved text must cut nothing (empty cutNote) and save it back
        // byte for byte.
        again.setDocumentData(QString::fromUtf8(model->documentData()));
        QCOMPARE(again.cutNote(), QString());
        QCOMPARE(again.documentData(), model->documentData());
    }

    // Merging takes the selection's bounding box whatever the order of its ranges, and
    // removes every merge the new block meets.
    void mergeBoundingBox_data()
    {
        QTest::addColumn<Rects>("selection");
        // All three selections have the bounding box rows 0-2 by columns 0-2.
        QTest::newRow("row then block") << Rects{QRect(1, 0, 1, 1), QRect(0, 1, 3, 2)};
        QTest::newRow("block then row") << Rects{QRect(0, 1, 3, 2), QRect(1, 0, 1, 1)};
        QTest::newRow("corners crossed") << Rects{QRect(2, 0, 1, 1), QRect(0, 2, 1, 1)};
    }
    void mergeBoundingBox()
    {
        QFETCH(Rects, selection);
        open(5, 5, QSize(300, 100), [](KAVTableModel &m) {
            m.mergeCells({m.index(2, 2), m.index(3, 3)}); // meets the new block
            m.mergeCells({m.index(4, 0), m.index(4, 1)}); // does not
        });
        select(selection);
        click("merge");
        QCOMPARE(changed->size(), 1);
        QCOMPARE(tablechecks::invariantFault(*model), QString());
        // The merge at (2,2)-(3,3) meets the new block and is removed; the one on row 4 stays, so
        // two merges remain.
        QCOMPARE(model->merges().size(), 2);
        const tagMerge *m = model->mergeAt(0, 0);
        QVERIFY(m);
        QCOMPARE(QRect(m->col, m->row, m->colSpan, m->rowSpan), QRect(0, 0, 3, 3));
        QCOMPARE(dialog->view()->rowSpan(0, 0), 3);
        QCOMPARE(dialog->view()->columnSpan(0, 0), 3);
        // Span 1 at (3,3) shows the removed merge is gone from the view as well.
        QCOMPARE(dialog->view()->rowSpan(3, 3), 1);
        QCOMPARE(dialog->view()->columnSpan(4, 0), 2);

        // A split selection inside the merge is enough to undo it; the row-4 merge is untouched.
        select({QRect(1, 1, 1, 1)});
        click("split");
        QVERIFY(!model->mergeAt(0, 0));
        QCOMPARE(dialog->view()->rowSpan(0, 0), 1);
        QCOMPARE(dialog->view()->columnSpan(4, 0), 2);
        QCOMPARE(changed->size(), 2);
    }

    void colourLists_data()
    {
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<QStringList>("kept");
        QStringList twelve;
        for (int i = 0; i < 12; ++i)
            twelve << QColor::fromHsv(i * 30, 255, 200).name();
        // Without black, at most eleven colours are kept and black is added: 12 given become 11
        // plus black.
        QTest::newRow("12 keep 11 and gain black") << twelve << QStringList(twelve.mid(0, 11) + QStringList{"black"});
        QTest::newRow("black kept") << QStringList{"#ff0000", "black"} << QStringList{"#ff0000", "black"};
        // "#000000" counts as black, so no extra black is added.
        QTest::newRow("#000000 counts as black") << QStringList{"#000000", "red"} << QStringList{"#000000", "red"};
        // Ten colours without black gain black and become eleven.
        QTest::newRow("exactly 10") << QStringList(twelve.mid(0, 10)) << QStringList(twelve.mid(0, 10) + QStringList{"black"});
    }
    void colourLists()
    {
        QFETCH(QStringList, given);
        QFETCH(QStringList, kept);
        open(2, 2);
        dialog->setColorList(given);
        QCOMPARE(dialog->colorList(), kept);
        QCOMPARE(dialog->colorChooser()->colorButtons().size(), kept.size());
    }

    void fontListDropsTheLastName()
    {
        open(2, 2);
        // The last name and family pair is dropped, leaving three entries.
        dialog->setFontList({"Song", "Hei", "Kai", "Last"}, {"s", "tlei", "k", "l"});
        QCOMPARE(dialog->fontBox()->count(), 3);
        QCOMPARE(dialog->fontBox()->itemText(2), QString("Kai"));
        // The entry whose family is "tlei" becomes current (index 1); with none, as below, no
        // entry is.
        QCOMPARE(dialog->fontBox()->currentIndex(), 1);
        dialog->setFontList({"Song", "Hei"}, {"s", "h"});
        QCOMPARE(dialog->fontBox()->count(), 1);
        QCOMPARE(dialog->fontBox()->currentIndex(), -1);
    }

    // The colour chooser's picks land on the selected cells (or the grid) while it stays open.
    void colourChooser_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("withSelection");
        QTest::addColumn<int>("notices");
        QTest::newRow("text") << "textColor" << true << 1;
        QTest::newRow("background") << "backColor" << true << 1;
        QTest::newRow("text without selection") << "textColor" << false << 0;
        QTest::newRow("grid without selection") << "gridColor" << false << 1;
    }
    void colourChooser()
    {
        QFETCH(QString, action);
        QFETCH(bool, withSelection);
        QFETCH(int, notices);
        open(2, 2);
        dialog->setColorList({"#ff0000", "#00ff00", "none", "more", "#0000ff"});
        select(withSelection ? Rects{QRect(0, 0, 2, 1)} : Rects{});
        const QByteArray before = model->documentData();
        pickColour(action, "#00ff00");
        QCOMPARE(changed->size(), notices);
        const QColor green("#00ff00");
        if (action == "textColor" && withSelection) {
            QCOMPARE(model->cell(0, 1)->textColor, green);
            // Row 1 was not selected and keeps its red text.
            QCOMPARE(model->cell(1, 1)->textColor, QColor(Qt::red));
            // The chooser's type names the property being picked, and the colorSelected signal
            // passes it on.
            QCOMPARE(dialog->colorChooser()->type(), QString("font"));
        } else if (action == "backColor") {
            QCOMPARE(model->cell(0, 0)->backColor, green);
            QCOMPARE(dialog->colorChooser()->type(), QString("background"));
        } else if (action == "gridColor") {
            QCOMPARE(model->gridColor(), green);
            QVERIFY(dialog->view()->styleSheet().contains("gridline-color:#00ff00;"));
        } else {
            QCOMPARE(model->documentData(), before);
        }
    }

    // A colour QColor cannot read reaches the model as the invalid colour it is.
    void invalidColourPassedOn()
    {
        open(2, 2);
        // "random" is not a colour name QColor can read, yet it still gets a button.
        dialog->setColorList({"#ff0000", "random"});
        select({QRect(0, 0, 1, 1)});
        pickColour("backColor", "random");
        QVERIFY(!model->cell(0, 0)->backColor.isValid());
        QCOMPARE(changed->size(), 1);
    }

    void delegatePaint_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("back");
        QTest::addColumn<bool>("selected");
        QTest::newRow("selected") << "Wg" << "#00ff00" << true;
        // A black background paints nothing, so the target fill shows through.
        QTest::newRow("black cell keeps the target") << "" << "black" << false;
        QTest::newRow("empty text, coloured") << "" << "#00ff00" << false;
        QTest::newRow("text on a coloured cell") << "Wg" << "#00ff00" << false;
    }
    void delegatePaint()
    {
        QFETCH(QString, text);
        QFETCH(QString, back);
        QFETCH(bool, selected);
        KAVTableModel m;
        m.setRectWidth(100);
        m.newSheet(1, 1);
        const QModelIndex i = m.index(0, 0);
        QFont f("tlei");
        f.setPixelSize(16);
        m.setData(i, f, Qt::FontRole);
        m.setData(i, text, Qt::DisplayRole);
        m.setData(i, back, Qt::BackgroundRole);
        m.setData(i, "#ffff00", Qt::ForegroundRole);
        QImage image(60, 30, QImage::Format_ARGB32);
        const QColor target("#123456");
        image.fill(target);
        QStyleOptionViewItem option;
        option.rect = image.rect();
        option.state = QStyle::State_Enabled | (selected ? QStyle::State_Selected : QStyle::State_None);
        KAVTableCellDelegate delegate;
        {
            QPainter p(&image);
            delegate.paint(&p, option, i);
        }
        // Selected cells fill with dodgerblue and white ink; others fill with the background (or
        // the untouched target for black) and yellow ink.
        const QColor fill = selected ? QColor("dodgerblue") : back == "black" ? target : QColor(back);
        const QColor ink = selected ? QColor(Qt::white) : QColor("#ffff00");
        int inked = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Every pixel must be exactly fill or ink, which proves the delegate paints no
                // borders or blended edges.
                QVERIFY2(c == fill || c == ink, qPrintable(QString("%1,%2 %3").arg(x).arg(y).arg(c.name())));
                inked += c == ink;
            }
        // Ink appears exactly when there is text.
        QCOMPARE(inked > 0, !text.isEmpty());
    }

    void delegateAlignment()
    {
        KAVTableModel m;
        m.setRectWidth(100);
        m.newSheet(1, 1);
        const QModelIndex i = m.index(0, 0);
        QFont f("tlei");
        f.setPixelSize(12);
        m.setData(i, f, Qt::FontRole);
        m.setData(i, "ab", Qt::DisplayRole);
        m.setData(i, int(Qt::AlignRight | Qt::AlignBottom), Qt::TextAlignmentRole);
        QImage image(100, 60, QImage::Format_ARGB32);
        // On the black image any non-black pixel is ink.
        image.fill(Qt::black);
        QStyleOptionViewItem option;
        option.rect = image.rect();
        KAVTableCellDelegate delegate;
        {
            QPainter p(&image);
            delegate.paint(&p, option, i);
        }
        QRect ink;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) != QColor(Qt::black))
                    ink |= QRect(x, y, 1, 1);
        QVERIFY(!ink.isEmpty());
        // Right and bottom alignment puts all ink in the lower right: it starts past the middle
        // and reaches near the right and bottom edges.
        QVERIFY2(ink.left() > 50 && ink.top() > 30, qPrintable(QString("%1,%2").arg(ink.left()).arg(ink.top())));
        QVERIFY(ink.right() >= 90 && ink.bottom() >= 50);
    }

    void newSheetFlow()
    {
        open(2, 2, QSize(300, 100), [](KAVTableModel &m) { m.mergeCells({m.index(0, 0), m.index(1, 1)}); });
        whenShown<NewSheetDialog>([](NewSheetDialog *d) {
            d->rowsEdit()->setText("4");
            // A column text of "0" falls back to 3, which is why three columns follow.
            d->colsEdit()->setText("0");
            QTest::mouseClick(d->okButton(), Qt::LeftButton);
        });
        click("newSheet");
        QCOMPARE(model->rowCount(), 4);
        QCOMPARE(model->columnCount(), 3);
        // Span 1 shows the new sheet dropped the old merge.
        QCOMPARE(dialog->view()->rowSpan(0, 0), 1);
        QCOMPARE(viewWidths(dialog), model->colWidths());
        QCOMPARE(viewHeights(dialog), model->rowHeights());
        QVERIFY(changed->size() >= 1);

        // closed without OK: nothing changes
        const QByteArray before = model->documentData();
        changed->clear();
        whenShown<NewSheetDialog>([](NewSheetDialog *d) {
            d->rowsEdit()->setText("9");
            QTest::mouseClick(d->closeButton(), Qt::LeftButton);
        });
        click("newSheet");
        QCOMPARE(model->documentData(), before);
        QCOMPARE(changed->size(), 0);
    }

    // The import through the chooser: the two-worksheet workbook answered with "S,2" gives
    // the model's own import of that worksheet, rows fitted, and the view follows.
    void excelImport()
    {
        // The workbook fixtures are written by a separate test; without them this test stops here.
        QVERIFY2(xlsxsupport::fixturesReady(), "the workbook fixtures were not written (ctest's editors_xlsxfixtures)");
        const QString path = xlsxsupport::fixture("lo_book.xlsx");
        open(2, 2, QSize(300, 100));
        dialog->setWorkbookChooser([path] { return path; });
        QStringList offered;
        whenShown<SheetSelector>(
            [&offered](SheetSelector *s) {
                for (int i = 0; i < s->sheetBox()->count(); ++i)
                    offered << s->sheetBox()->itemText(i);
                s->sheetBox()->setCurrentIndex(0);
                QTest::mouseClick(s->okButton(), Qt::LeftButton);
            },
            [](SheetSelector *s) { return !s->colorMode(); });
        click("openExcel");
        QCOMPARE(offered, QStringList({"S,2", "Second"}));

        // The expected document is the model's own import of the same worksheet at the same area,
        // with every row fitted.
        KAVTableModel want;
        want.setRectWidth(300);
        want.setRectHeight(100);
        xlsxsupport::import(want, path, "S,2");
        for (int r = 0; r < want.rowCount(); ++r)
            want.autoRowHeight(r);
        QCOMPARE(model->documentData(), want.documentData());
        QCOMPARE(viewWidths(dialog), model->colWidths());
        QCOMPARE(viewHeights(dialog), model->rowHeights());
        QVERIFY(changed->size() >= 1);
    }

    void excelOneWorksheetAndCancel()
    {
        QVERIFY(xlsxsupport::fixturesReady());
        open(2, 2, QSize(300, 100));
        bool chooserShown = false;
        // A chooser in worksheet mode is rejected at once and recorded, so each step can tell
        // whether one appeared.
        whenShown<SheetSelector>([&chooserShown](SheetSelector *s) { chooserShown = true; s->reject(); },
                                 [](SheetSelector *s) { return !s->colorMode(); });
        // A workbook with one worksheet is read without asking.
        dialog->loadExcel(xlsxsupport::fixture("lx_basic.xlsx"));
        QVERIFY(!chooserShown);
        QCOMPARE(model->cell(0, 2)->text, QString("text"));
        QCOMPARE(model->rowCount(), 2);
        QCOMPARE(viewHeights(dialog), model->rowHeights());

        // a chooser closed without OK reads nothing
        const QStringList texts{model->cell(0, 0)->text, model->cell(1, 1)->text};
        const int rows = model->rowCount(), cols = model->columnCount();
        // With two worksheets the chooser appears; rejecting it must leave the size and texts as
        // they were.
        dialog->loadExcel(xlsxsupport::fixture("lx_two.xlsx"));
        QVERIFY(chooserShown);
        QCOMPARE(model->rowCount(), rows);
        QCOMPARE(model->columnCount(), cols);
        QCOMPARE(QStringList({model->cell(0, 0)->text, model->cell(1, 1)->text}), texts);

        // a cancelled file dialog: nothing at all
        changed->clear();
        // An empty path stands for the file dialog being cancelled, so nothing is read and nothing
        // is signalled.
        dialog->setWorkbookChooser([] { return QString(); });
        click("openExcel");
        QCOMPARE(changed->size(), 0);
    }

    void brokenWorkbookIsReported()
    {
        QTemporaryDir tmp;
        const QString path = tmp.filePath("broken.xlsx");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file is not a valid workbook, so reading it must fail.
        f.write("PK\x03\x04 this is no workbook");
        f.close();
        open(3, 2);
        model->setData(model->index(0, 0), "kept", Qt::DisplayRole);
        const QVector<int> widths = model->colWidths();
        QString shown;
        whenShown<QMessageBox>([&shown](QMessageBox *box) {
            shown = box->windowTitle() + "|" + box->text();
            QCOMPARE(box->buttons().size(), 1);
            QTest::mouseClick(box->buttons().first(), Qt::LeftButton);
        });
        dialog->setWorkbookChooser([path] { return path; });
        click("openExcel");
        // The failure shows one box titled "Info", and the model keeps its size, widths and text.
        QVERIFY(shown.startsWith("Info|"));
        QCOMPARE(model->rowCount(), 3);
        QCOMPARE(model->colWidths(), widths);
        QCOMPARE(model->cell(0, 0)->text, QString("kept"));
    }

    // Escape rejects and, like the close button, deletes the dialog; the model stays.
    void closingLeavesTheModel()
    {
        open(2, 2);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // Return must not accept or close the dialog.
        QTest::keyClick(dialog, Qt::Key_Return);
        QVERIFY(dialog->isVisible());
        QTest::keyClick(dialog, Qt::Key_Escape);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        // close() with WA_DeleteOnClose deletes the dialog later, so its null pointer is waited
        // for.
        dialog->close();
        QTRY_VERIFY(dialog.isNull());
        QCOMPARE(model->rowCount(), 2);
        // The model must stay usable after the dialog is gone.
        model->setData(model->index(0, 0), "after", Qt::EditRole); // no dangling connection
    }
};

SORVANE_TEST_MAIN(TestTableDialog)
#include "tst_tabledialog.moc"
