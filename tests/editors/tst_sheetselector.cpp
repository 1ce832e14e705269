/*
 * Tests the table editor's two small pop-ups on their own: the SheetSelector, which in colour mode
 * builds a grid of colour buttons and in worksheet mode offers a combo box, and the
 * NewSheetDialog, which turns two typed texts into a row and a column count. Each test builds the
 * widget and fills it through setItems or the edits. It drives the widget with simulated clicks,
 * or with exec() answered from a zero-delay timer, and checks the indices, signals, counts and
 * layout positions that result.
 */
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include "editors/NewSheetDialog.h"
#include "editors/SheetSelector.h"
#include "support/TestSupport.h"

// The table editor's two pop-ups: the colour and worksheet chooser and the new-sheet dialog.
class TestSheetSelector : public QObject
{
    Q_OBJECT

    struct Place
    {
        // -1 marks a widget that placeOf did not find in the chooser's grid.
        int row = -1, col = -1;
    };
    // Looks the widget up in the chooser's grid layout and reads its row and column; the spans are
    // read but ignored. A widget not in the grid keeps -1, -1.
    static Place placeOf(const SheetSelector &s, QWidget *w)
    {
        Place p;
        int span1, span2;
        const int i = s.grid()->indexOf(w);
        if (i >= 0)
            s.grid()->getItemPosition(i, &p.row, &p.col, &span1, &span2);
        return p;
    }

private slots:
    void colourButtons_data()
    {
        QTest::addColumn<QStringList>("colours");
        QTest::addColumn<QStringList>("names");
        // The places vector holds two entries per button, its row and then its column.
        QTest::addColumn<QVector<int>>("places"); // row, col of each button
        // "none" and "more" take no button, and the index in a name counts only the buttons made,
        // so "#0000ff" becomes btn_2 and sits at row 0, column 2.
        QTest::newRow("none and more get no button")
            << QStringList{"#ff0000", "#00ff00", "none", "more", "#0000ff"}
            << QStringList{"btn_0_#ff0000", "btn_1_#00ff00", "btn_2_#0000ff"} << QVector<int>{0, 0, 0, 1, 0, 2};
        QStringList nine, names;
        QVector<int> places;
        // Worked case: with nine colours, button i sits at row i / 8 and column i % 8, so the
        // ninth (i = 8) starts row 1 at column 0.
        for (int i = 0; i < 9; ++i) {
            nine << QColor::fromHsv(i * 40, 255, 255).name();
            names << QStringLiteral("btn_%1_%2").arg(i).arg(nine.last());
            places << i / 8 << i % 8;
        }
        QTest::newRow("eight to a row") << nine << names << places;
    }
    void colourButtons()
    {
        QFETCH(QStringList, colours);
        QFETCH(QStringList, names);
        QFETCH(QVector<int>, places);
        // true selects colour mode, which starts with no selection (-1).
        SheetSelector s(true);
        QVERIFY(s.windowFlags() & Qt::Popup);
        QCOMPARE(s.selectedIndex(), -1);
        s.setItems(colours);
        const QList<QPushButton *> buttons = s.colorButtons();
        QCOMPARE(buttons.size(), names.size());
        for (int i = 0; i < buttons.size(); ++i) {
            QCOMPARE(buttons.at(i)->objectName(), names.at(i));
            QCOMPARE(buttons.at(i)->size(), QSize(32, 32));
            const Place p = placeOf(s, buttons.at(i));
            QCOMPARE(p.row, places.at(2 * i));
            QCOMPARE(p.col, places.at(2 * i + 1));
        }
        QCOMPARE(s.findChildren<QPushButton *>(QRegularExpression("^btn_")).size(), names.size());
    }

    // A press reports the tagged colour and keeps the chooser open; OK in colour mode gives -1.
    void pressReportsAndStaysOpen()
    {
        SheetSelector s(true);
        s.setItems({"#ff0000", "#00ff00", "none", "more", "#0000ff"});
        s.setType("background");
        s.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s));
        QSignalSpy picked(&s, &SheetSelector::colorSelected);
        // Button 2 is "#0000ff", the fifth given item, because "none" and "more" made no button.
        QTest::mousePress(s.colorButtons().at(2), Qt::LeftButton);
        QTest::mouseRelease(s.colorButtons().at(2), Qt::LeftButton);
        QCOMPARE(picked.size(), 1);
        QCOMPARE(picked.first(), QVariantList({"background", "#0000ff"}));
        // The selected index is the button's position (2), not the position in the item list (4).
        QCOMPARE(s.selectedIndex(), 2);
        QVERIFY(s.isVisible());
        // In colour mode, OK accepts and resets the selection to -1, so the last press is not kept
        // for the next opening.
        QTest::mouseClick(s.okButton(), Qt::LeftButton);
        QCOMPARE(s.selectedIndex(), -1);
        QCOMPARE(s.result(), int(QDialog::Accepted));
    }

    // Rebuilding replaces every button (none left behind, none growing over reopenings).
    void setItemsAgainReplacesTheButtons()
    {
        SheetSelector s(true);
        s.setItems({"#ff0000", "#00ff00", "#0000ff"});
        // A QPointer turns null when its widget is deleted, so the later check proves the old
        // button was destroyed and not merely hidden.
        QPointer<QPushButton> old = s.colorButtons().first();
        for (int round = 0; round < 5; ++round)
            s.setItems({"#123456", "red"});
        QVERIFY(old.isNull());
        QCOMPARE(s.findChildren<QPushButton *>(QRegularExpression("^btn_")).size(), 2);
        QCOMPARE(s.colorButtons().first()->objectName(), QString("btn_0_#123456"));
        QCOMPARE(s.colorButtons().last()->objectName(), QString("btn_1_red"));
    }

    // false selects worksheet mode, where the items fill the combo box and the first one is
    // current from the start.
    void sheetModePreselectsTheFirst()
    {
        SheetSelector s(false);
        QVERIFY(s.windowFlags() & Qt::Popup);
        s.setItems({"S,2", "Second"});
        QCOMPARE(s.sheetBox()->count(), 2);
        QCOMPARE(s.sheetBox()->currentIndex(), 0);
        // exec() blocks in its own event loop, so the OK click is queued with a zero timer and
        // runs inside that loop.
        QTimer::singleShot(0, &s, [&] { QTest::mouseClick(s.okButton(), Qt::LeftButton); });
        QCOMPARE(s.exec(), int(QDialog::Accepted));
        QCOMPARE(s.selectedIndex(), 0);
        // a second worksheet chosen, then a chooser closed without OK keeps that index
        s.sheetBox()->setCurrentIndex(1);
        QTimer::singleShot(0, &s, [&] { QTest::mouseClick(s.okButton(), Qt::LeftButton); });
        s.exec();
        QCOMPARE(s.selectedIndex(), 1);
        s.sheetBox()->setCurrentIndex(0);
        // Rejecting leaves selectedIndex at the last accepted choice (1), even though the box now
        // shows index 0.
        QTimer::singleShot(0, &s, [&] { s.reject(); });
        QCOMPARE(s.exec(), int(QDialog::Rejected));
        QCOMPARE(s.selectedIndex(), 1);
    }

    // Each row gives the two typed texts and the counts that OK must produce.
    void newSheetCounts_data()
    {
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("cols");
        QTest::addColumn<int>("wantRows");
        QTest::addColumn<int>("wantCols");
        QTest::newRow("negative becomes 3") << "-4" << "6" << 3 << 6;
        QTest::newRow("kept") << "5" << "7" << 5 << 7;
        // Zero, a non-number and an empty text all fall back to 3; " 2 " is read as 2, so
        // surrounding spaces are accepted.
        QTest::newRow("zero and no number become 3") << "0" << "x" << 3 << 3;
        QTest::newRow("empty becomes 3") << "" << " 2 " << 3 << 2;
        QTest::newRow("clamped to the limits") << "99999" << "100000" << int(NewSheetDialog::kMaxRows)
                                               << int(NewSheetDialog::kMaxCols);
        // A row count too large for an int still clamps to kMaxRows instead of failing, and "4681"
        // also comes back as kMaxCols.
        QTest::newRow("beyond any integer") << "99999999999999999999999" << "4681" << int(NewSheetDialog::kMaxRows)
                                            << int(NewSheetDialog::kMaxCols);
    }
    void newSheetCounts()
    {
        QFETCH(QString, rows);
        QFETCH(QString, cols);
        QFETCH(int, wantRows);
        QFETCH(int, wantCols);
        NewSheetDialog d;
        QVERIFY(d.windowFlags() & Qt::Popup);
        // A fresh dialog starts at 3 rows, shown as the text "3".
        QCOMPARE(d.rows(), 3);
        QCOMPARE(d.rowsEdit()->text(), QString("3"));
        // The edits are cleared before typing so the keys replace the default "3" instead of
        // adding to it.
        QTimer::singleShot(0, &d, [&] {
            d.rowsEdit()->clear();
            QTest::keyClicks(d.rowsEdit(), rows);
            d.colsEdit()->clear();
            QTest::keyClicks(d.colsEdit(), cols);
            QTest::mouseClick(d.okButton(), Qt::LeftButton);
        });
        QCOMPARE(d.exec(), int(QDialog::Accepted));
        QCOMPARE(d.rows(), wantRows);
        QCOMPARE(d.cols(), wantCols);
    }

    // The texts stay for the next opening; Close changes nothing.
    void newSheetKeepsItsTexts()
    {
        NewSheetDialog d;
        QTimer::singleShot(0, &d, [&] {
            d.rowsEdit()->setText("5");
            d.colsEdit()->setText("7");
            QTest::mouseClick(d.okButton(), Qt::LeftButton);
        });
        d.exec();
        QTimer::singleShot(0, &d, [&] {
            QCOMPARE(d.rowsEdit()->text(), QString("5"));
            QCOMPARE(d.colsEdit()->text(), QString("7"));
            d.rowsEdit()->setText("9");
            QTest::mouseClick(d.closeButton(), Qt::LeftButton);
        });
        // Close rejects, so the "9" typed before it does not reach rows(), which keeps the 5 from
        // the last OK.
        QCOMPARE(d.exec(), int(QDialog::Rejected));
        QCOMPARE(d.rows(), 5);
        QCOMPARE(d.cols(), 7);
    }
};

SORVANE_TEST_MAIN(TestSheetSelector)
#include "tst_sheetselector.moc"
