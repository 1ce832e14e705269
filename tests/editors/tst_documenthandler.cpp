/*
 * Tests DocumentHandler, which reads and writes character, block and table formatting of a
 * QTextDocument at the current selection or cursor; each result is checked against the document's
 * own formats. Bench pairs a document of a chosen page width with a handler, and its at and select
 * helpers set selection start, selection end and cursor position in that order before a setter
 * runs. The namespace helpers find the first table, read one character's format and list fixed
 * column widths. Later cases follow the handler through a QML TextEdit's document, through URL
 * loads whose signal order SignalRecorder captures, and through the URL-safe Base64 stored form
 * read back by a peer script, a KAVInfo item and the screen JSON.
 */
#include <QJsonObject>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickTextDocument>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include "editors/DocumentHandler.h"
#include "model/KAVInfo.h"
#include "model/KAVProgram.h"
#include "model/KAVRect.h"
#include "model/KAVScreen.h"
#include "model/KAVScreenJson.h"
#include "model/KAVSettings.h"
#include "support/RenderSupport.h"
#include "support/SignalRecorder.h"

namespace {

// Looks only at the root frame's direct children, so a table nested inside another frame is not
// found. It returns null when the document has no table, and the tests use that to assert that
// nothing was inserted or that the table was deleted.
QTextTable *firstTable(QTextDocument *doc)
{
    for (QTextFrame *f : doc->rootFrame()->childFrames())
        if (auto *t = qobject_cast<QTextTable *>(f))
            return t;
    return nullptr;
}

QTextCharFormat formatAt(QTextDocument *doc, int position)
{
    QTextCursor c(doc);
    // Reading at position + 1 therefore gives the format of the character at position itself, so
    // formatAt(doc, 0) reads the first character.
    c.setPosition(position + 1); // the format of the character before the cursor
    return c.charFormat();
}

// Returns the raw widths only when every constraint is FixedLength. A single percentage or
// variable constraint turns the whole result into {-1}, which no expected list contains, so the
// comparison fails instead of skipping that column. An empty constraint list gives an empty list.
QList<int> widthsOf(QTextTable *t)
{
    QList<int> out;
    for (const QTextLength &l : t->format().columnWidthConstraints()) {
        if (l.type() != QTextLength::FixedLength)
            return {-1};
        out << int(l.rawValue());
    }
    return out;
}

// The exact order of change signals the handler emits when the cursor moves outside a table.
// resetOrder and load compare recorded names against this list, so reordering the emissions breaks
// both. Inside a table, verticalAlignmentChanged goes just before isTableChanged and
// columnWidthChanged is appended.
const QStringList kResetPlain{"fontFamilyChanged", "alignmentChanged", "boldChanged", "italicChanged",
                              "underlineChanged", "fontSizeChanged", "textColorChanged",
                              "charSpacingChanged", "lineHeightChanged", "isTableChanged",
                              "tableColorChanged", "textBackColorChanged"};

} // namespace

class TestDocumentHandler : public QObject
{
    Q_OBJECT

    // A handler on a plain document of the given page width.
    struct Bench
    {
        QTextDocument doc;
        DocumentHandler h;
        // The page width decides table geometry: insertTable builds a table page width minus 10
        // pixels wide. doc is declared before h, so it is built first and destroyed last, and the
        // handler never outlives the document it was given.
        explicit Bench(int pageWidth = 200)
        {
            doc.setPageSize(QSizeF(pageWidth, 64));
            h.setTextDocument(&doc);
        }
        // Collapses the selection to one position. The cursor is set last: resetOrder shows that
        // moving the cursor is what makes the handler emit its change signals, and by then the new
        // selection is already in place.
        void at(int position)
        {
            h.setSelectionStart(position);
            h.setSelectionEnd(position);
            h.setCursorPosition(position);
        }
        void select(int from, int to)
        {
            h.setSelectionStart(from);
            h.setSelectionEnd(to);
            h.setCursorPosition(to);
        }
    };

private slots:
    // Each row name picks one branch in edgeCases by exact string match. A name that matches no
    // branch runs nothing and passes.
    void edgeCases_data()
    {
        QTest::addColumn<QString>("which");
        for (const char *c : {"no document", "bold word", "typed text turns red", "lineHeight without selection",
                              "fontSize not above 0", "table on 200 pixels", "URL-safe alphabet"})
            QTest::newRow(c) << QString(c);
    }
    void edgeCases()
    {
        QFETCH(QString, which);
        if (which == "no document") {
            DocumentHandler h;
            SignalRecorder rec(&h);
            // With no document, every getter returns a fixed default: size 16, red for all three
            // colours, left alignment, vertical alignment 4, zero spacing, line height and column
            // width, and an empty toHtml.
            auto defaults = [&] {
                QCOMPARE(h.fontSize(), 16.0);
                QCOMPARE(h.textColor(), QColor(Qt::red));
                QCOMPARE(h.textBackColor(), QColor(Qt::red));
                QCOMPARE(h.tableColor(), QColor(Qt::red));
                QCOMPARE(h.alignment(), Qt::Alignment(Qt::AlignLeft));
                QCOMPARE(h.verticalAlignment(), 4);
                QCOMPARE(h.fontFamily(), QString());
                QVERIFY(!h.bold() && !h.italic() && !h.underline() && !h.isTable());
                QCOMPARE(h.charSpacing(), 0);
                QCOMPARE(h.lineHeight(), 0);
                QCOMPARE(h.columnWidth(), 0);
                QCOMPARE(h.toHtml(), QString());
            };
            defaults();
            // Every setter and table operation is called with a selection in place; none may crash
            // or move a default away from the values above.
            h.setSelectionStart(0);
            h.setSelectionEnd(3);
            h.setBold(true);
            h.setItalic(true);
            h.setUnderline(true);
            h.setFontSize(30);
            h.setFontFamily("x");
            h.setTextColor(Qt::blue);
            h.setTextBackColor(Qt::blue);
            h.setAlignment(Qt::AlignRight);
            h.setLineHeight(4);
            h.setCharSpacing(4);
            h.setVerticalAlignment(5);
            h.setColumnWidth(9);
            h.setTableColor(Qt::blue);
            h.insertTable(2, 2, Qt::blue);
            h.modifyTable(2, 1);
            h.mergeCell(1, 1);
            h.splitCell();
            h.deleteTable();
            h.setBackground();
            defaults();
            // setSelectionStart(0) emits nothing here, and no formatting setter emits without a
            // document. Only the changed selection end is announced.
            QCOMPARE(rec.names(), (QStringList{"selectionEndChanged"}));
        } else if (which == "bold word") {
            Bench b;
            b.doc.setPlainText("alpha beta gamma");
            // With no selection, setBold applies to the word around the cursor. Position 8 lies in
            // "beta", which covers positions 6 to 9, so the loop expects bold exactly there among
            // all 16 characters.
            b.at(8); // inside "beta"
            b.h.setBold(true);
            for (int i = 0; i < 16; ++i)
                QCOMPARE(formatAt(&b.doc, i).fontWeight() == QFont::Bold, i >= 6 && i < 10);
            QVERIFY(b.h.bold());
        } else if (which == "typed text turns red") {
            Bench b;
            QTextCursor(&b.doc).insertText("hello world");
            // Text inserted through a plain QTextCursor starts out black, which proves the later
            // red comes from the handler.
            QCOMPARE(formatAt(&b.doc, 1).foreground().color(), QColor(Qt::black));
            // Placing the cursor inside "hello" makes the handler report red and write red onto
            // that word, positions 0 to 4, which also marks the document modified.
            b.at(3);
            QCOMPARE(b.h.textColor(), QColor(Qt::red));
            for (int i = 0; i < 5; ++i)
                QCOMPARE(formatAt(&b.doc, i).foreground().color(), QColor(Qt::red));
            QVERIFY(b.doc.isModified());
        } else if (which == "lineHeight without selection") {
            Bench b;
            b.doc.setPlainText("one\ntwo");
            b.at(1);
            const QString before = b.doc.toHtml();
            // A line height needs a selection. With only a cursor, both the HTML and the value
            // read back stay unchanged.
            b.h.setLineHeight(7);
            QCOMPARE(b.doc.toHtml(), before);
            QCOMPARE(b.h.lineHeight(), 0);
        } else if (which == "fontSize not above 0") {
            Bench b;
            b.doc.setPlainText("one two");
            b.select(0, 7);
            const QString before = b.doc.toHtml();
            // Sizes of zero and below are ignored: after both calls the HTML is identical.
            b.h.setFontSize(0);
            b.h.setFontSize(-3);
            QCOMPARE(b.doc.toHtml(), before);
        } else if (which == "table on 200 pixels") {
            Bench b(200);
            b.h.insertTable(2, 3, Qt::green);
            QTextTable *t = firstTable(&b.doc);
            QVERIFY(t);
            // Worked example: page 200 gives a table width of 190; 190 / 3 = 63 per column, and
            // the last column gets 63 + 190 % 63 = 64.
            QCOMPARE(t->format().width(), QTextLength(QTextLength::FixedLength, 190));
            QCOMPARE(widthsOf(t), (QList<int>{63, 63, 64}));
        } else if (which == "URL-safe alphabet") {
            Bench b;
            // Bytes whose standard Base64 holds both "+" and "/".
            QTextCursor(&b.doc).insertText(QString::fromUtf8("\xef\xbf\xbe ~~~ ??? >>> \xe6\x96\x87\xe5\xad\x97"));
            // Checks that the chosen text really produces both characters in standard Base64, so
            // the next assertions cannot pass by luck.
            const QByteArray standard = b.doc.toHtml().toUtf8().toBase64();
            QVERIFY(standard.contains('+') && standard.contains('/'));
            // The handler's toHtml is the document's HTML as UTF-8 in the URL-safe alphabet;
            // decoding it with Base64UrlEncoding must give the document's HTML back exactly.
            const QString stored = b.h.toHtml();
            QVERIFY(!stored.contains('+') && !stored.contains('/'));
            QCOMPARE(QString::fromUtf8(QByteArray::fromBase64(stored.toLatin1(), QByteArray::Base64UrlEncoding)),
                     b.doc.toHtml());
            // Padded Base64 always has a length divisible by 4.
            QCOMPARE(stored.size() % 4, 0); // "=" padding kept
        }
    }

    void insertTableWidths_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("cols");
        QTest::addColumn<QList<int>>("widths"); // empty: nothing is inserted
        // total = page - 10, per = total / cols; the last column gets per + total % per.
        QTest::newRow("200, 3") << 200 << 2 << 3 << QList<int>{63, 63, 64};
        // 107 gives total 97 and per 24, and 97 % 24 = 1, so the last column is 25.
        QTest::newRow("107, 4") << 107 << 1 << 4 << QList<int>{24, 24, 24, 25};
        // Total 27 and per 3 leave 27 % 3 = 0. Because the remainder is taken modulo per, not
        // modulo the column count, the eight columns cover 24 of the 27 pixels.
        QTest::newRow("37, 8: 3 short") << 37 << 3 << 8 << QList<int>{3, 3, 3, 3, 3, 3, 3, 3};
        QTest::newRow("14, 3: per 1, 1 short") << 14 << 1 << 3 << QList<int>{1, 1, 1}; // 4 % 1 == 0
        QTest::newRow("one column") << 50 << 1 << 1 << QList<int>{40};
        QTest::newRow("col 0") << 200 << 2 << 0 << QList<int>{};
        QTest::newRow("col -2") << 200 << 2 << -2 << QList<int>{};
        // Page 13 with three columns gives a total of 3 and inserts nothing, while page 14 in the
        // row above does. So the table width must exceed the column count.
        QTest::newRow("page 10 + col") << 13 << 2 << 3 << QList<int>{};
        QTest::newRow("page below 10") << 5 << 2 << 3 << QList<int>{};
        QTest::newRow("no rows") << 200 << 0 << 3 << QList<int>{};
    }
    void insertTableWidths()
    {
        QFETCH(int, page);
        QFETCH(int, rows);
        QFETCH(int, cols);
        QFETCH(QList<int>, widths);
        Bench b(page);
        // The table goes after "x" at position 1, so a refused insert leaves exactly "x".
        b.doc.setPlainText("x");
        b.at(1);
        b.h.insertTable(rows, cols, QColor("#00ff00"));
        QTextTable *t = firstTable(&b.doc);
        if (widths.isEmpty()) {
            QVERIFY(!t);
            QCOMPARE(b.doc.toPlainText(), QString("x"));
            return;
        }
        QVERIFY(t);
        QCOMPARE(t->rows(), rows);
        QCOMPARE(t->columns(), cols);
        QCOMPARE(widthsOf(t), widths);
        const QTextTableFormat f = t->format();
        // The table format is fixed in full: width page - 10, a 1-pixel solid border in the given
        // colour, no margin or padding, cell spacing -1, and alignment compared as its raw
        // integer.
        QCOMPARE(f.width(), QTextLength(QTextLength::FixedLength, page - 10));
        QCOMPARE(f.border(), 1.0);
        QCOMPARE(f.borderBrush(), QBrush(QColor("#00ff00")));
        QCOMPARE(f.borderStyle(), QTextFrameFormat::BorderStyle_Solid);
        QCOMPARE(f.margin(), 0.0);
        QCOMPARE(f.cellPadding(), 0.0);
        QCOMPARE(f.cellSpacing(), -1.0);
        QCOMPARE(int(f.alignment()), 132);
    }

    // Reads after writes on a selection, outside and inside a table.
    void propertiesOutsideTable()
    {
        // The selection 2..8 lies inside "first line", and every setter below writes to it and is
        // read straight back.
        Bench b;
        b.doc.setPlainText("first line\nsecond line\nthird");
        const QString family = testsupport::registerBuiltInFonts().value(1);
        b.select(2, 8);
        b.h.setTextColor(Qt::blue);
        QCOMPARE(b.h.textColor(), QColor(Qt::blue));
        b.h.setTextBackColor(Qt::green);
        QCOMPARE(b.h.textBackColor(), QColor(Qt::green));
        b.h.setFontFamily(family);
        QCOMPARE(b.h.fontFamily(), family);
        // Setting a family also sets the NoAntialias style strategy on the selected text.
        QCOMPARE(formatAt(&b.doc, 4).fontStyleStrategy(), QFont::NoAntialias);
        b.h.setFontSize(20.5);
        QCOMPARE(b.h.fontSize(), 20.5);
        b.h.setBold(true);
        b.h.setItalic(true);
        b.h.setUnderline(true);
        QVERIFY(b.h.bold() && b.h.italic() && b.h.underline());
        QCOMPARE(formatAt(&b.doc, 4).underlineStyle(), QTextCharFormat::SingleUnderline);
        b.h.setBold(false);
        QVERIFY(!b.h.bold());
        // setBold(false) writes an explicit Normal weight rather than leaving the weight unset.
        QCOMPARE(formatAt(&b.doc, 4).fontWeight(), int(QFont::Normal));
        b.h.setCharSpacing(3);
        QCOMPARE(b.h.charSpacing(), 3);
        // Position 1 lies before the selection start of 2, so it must carry no word-spacing
        // property.
        QVERIFY(!formatAt(&b.doc, 1).hasProperty(QTextFormat::FontWordSpacing)); // outside the selection
        // Alignment and line height reach every block the selection touches.
        b.select(3, 15);
        // The selection 3..15 starts in block 0 ("first line", positions 0 to 10) and ends in
        // block 1 (from 11), so blocks 0 and 1 change while "third" at 23 keeps its format.
        b.h.setAlignment(Qt::AlignHCenter);
        b.h.setLineHeight(4);
        QCOMPARE(b.h.alignment(), Qt::Alignment(Qt::AlignHCenter));
        QCOMPARE(b.h.lineHeight(), 4);
        QTextBlock block = b.doc.begin();
        for (int i = 0; i < 3; ++i, block = block.next()) {
            QCOMPARE(block.blockFormat().alignment() == Qt::AlignHCenter, i < 2);
            QCOMPARE(block.blockFormat().lineHeightType() == QTextBlockFormat::LineDistanceHeight, i < 2);
        }
        // Table properties outside a table.
        QCOMPARE(b.h.tableColor(), QColor(Qt::red));
        QCOMPARE(b.h.verticalAlignment(), 4);
        QCOMPARE(b.h.columnWidth(), 0);
        QVERIFY(!b.h.isTable());
        // The whole document's background.
        SignalRecorder rec(&b.h);
        // setBackground paints the whole document, not the selection. Positions 0, 5, 20 and 27
        // reach into all three blocks; 27 is the final character.
        b.h.setBackground();
        QCOMPARE(rec.names(), QStringList{"textBackColorChanged"});
        for (int p : {0, 5, 20, 27})
            QCOMPARE(formatAt(&b.doc, p).background(), QBrush(Qt::black));
        QCOMPARE(b.h.textBackColor(), QColor(Qt::black));
    }

    void propertiesInTable()
    {
        Bench b;
        // The table goes into an empty document at the default position, so its geometry matches
        // the 200-pixel case: columns 63, 63 and 64.
        b.h.insertTable(2, 3, Qt::green);
        QTextTable *t = firstTable(&b.doc);
        QVERIFY(t);
        b.at(t->cellAt(1, 1).firstPosition());
        QVERIFY(b.h.isTable());
        // The table colour reads back the border colour given to insertTable.
        QCOMPARE(b.h.tableColor(), QColor(Qt::green));
        b.h.setTableColor(Qt::blue);
        QCOMPARE(b.h.tableColor(), QColor(Qt::blue));
        QCOMPARE(b.h.verticalAlignment(), 4);
        // Each accepted value is written to the cursor's cell and read back, and the loop ends
        // back at 4.
        for (int v : {3, 5, 4}) {
            b.h.setVerticalAlignment(v);
            QCOMPARE(b.h.verticalAlignment(), v);
            QCOMPARE(int(t->cellAt(1, 1).format().verticalAlignment()), v);
        }
        b.h.setVerticalAlignment(5);
        b.h.setVerticalAlignment(7); // not an alignment the toolbar offers
        QCOMPARE(b.h.verticalAlignment(), 5);
        // Only the cursor's cell changes: cell (0, 1) still has no vertical alignment set.
        QCOMPARE(int(t->cellAt(0, 1).format().verticalAlignment()), 0); // other cells untouched
        // The cursor is in column 1, whose width is 190 / 3 = 63. Setting 40 changes that column
        // alone.
        QCOMPARE(b.h.columnWidth(), 63);
        b.h.setColumnWidth(40);
        QCOMPARE(b.h.columnWidth(), 40);
        QCOMPARE(widthsOf(t), (QList<int>{63, 40, 64}));
        // A column beyond the constraints reads the last one.
        QTextTableFormat f = t->format();
        f.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, 55)});
        t->setFormat(f);
        b.at(t->cellAt(0, 2).firstPosition());
        QCOMPARE(b.h.columnWidth(), 55);
        // Writing a width for column 2 adds a constraint at index 2, which the final check reads
        // directly.
        b.h.setColumnWidth(30);
        QCOMPARE(b.h.columnWidth(), 30);
        QCOMPARE(int(t->format().columnWidthConstraints().value(2).rawValue()), 30);
    }

    void tableOperations()
    {
        Bench b;
        b.h.insertTable(3, 3, Qt::green);
        QTextTable *t = firstTable(&b.doc);
        // Cursor moves go through at(), so selection and cursor agree before each table operation.
        auto toCell = [&](int r, int c) { b.at(t->cellAt(r, c).firstPosition()); };
        toCell(1, 1);
        // The first argument picks the operation and the second its count; operation 0 removes
        // rows from the cursor's row. From row 1 only rows 1 and 2 exist, so asking for 5 removes
        // two and leaves 1 row.
        b.h.modifyTable(0, 5); // rows 1 and 2 exist from here on
        QCOMPARE(t->rows(), 1);
        toCell(0, 1);
        // Operation 1 removes columns from the cursor's column: columns 1 and 2 go, leaving 1.
        b.h.modifyTable(1, 9);
        QCOMPARE(t->columns(), 1);
        toCell(0, 0);
        // Operations 2 and 3 add rows and columns: a 1 by 1 table becomes 1 + 2 = 3 rows and 1 + 3
        // = 4 columns.
        b.h.modifyTable(2, 2);
        b.h.modifyTable(3, 3);
        QCOMPARE(t->rows(), 3);
        QCOMPARE(t->columns(), 4);
        const QString before = b.doc.toHtml();
        // An unknown operation, a negative operation and a count of 0 all leave the HTML
        // unchanged.
        b.h.modifyTable(4, 1);
        b.h.modifyTable(-1, 1);
        b.h.modifyTable(2, 0);
        QCOMPARE(b.doc.toHtml(), before);
        // Merging stops at the table's edges.
        toCell(1, 2);
        // The arguments count cells beyond the current one. From (1, 2) in a 3 by 4 table, only
        // rows 1 and 2 and columns 2 and 3 exist, so 5 and 5 are clipped to 2 by 2.
        b.h.mergeCell(5, 5);
        QCOMPARE(t->cellAt(1, 2).rowSpan(), 2);
        QCOMPARE(t->cellAt(1, 2).columnSpan(), 2);
        toCell(0, 0);
        // (0, 1) adds no rows and one column, giving a span of 1 by 2.
        b.h.mergeCell(0, 1);
        QCOMPARE(t->cellAt(0, 0).rowSpan(), 1);
        QCOMPARE(t->cellAt(0, 0).columnSpan(), 2);
        const QString merged = b.doc.toHtml();
        b.h.splitCell(); // the cell's own spans: nothing changes
        QCOMPARE(b.doc.toHtml(), merged);
        b.h.deleteTable();
        QVERIFY(!firstTable(&b.doc));
        // Outside a table every table operation does nothing.
        b.doc.setPlainText("plain");
        b.at(2);
        const QString plain = b.doc.toHtml();
        b.h.modifyTable(2, 1);
        b.h.mergeCell(1, 1);
        b.h.splitCell();
        b.h.deleteTable();
        b.h.setColumnWidth(5);
        b.h.setTableColor(Qt::blue);
        b.h.setVerticalAlignment(3);
        QCOMPARE(b.doc.toHtml(), plain);
    }

    void resetOrder()
    {
        Bench b;
        // The table goes after "abc" and the cursor goes back to 0, so the next move starts
        // outside it.
        b.doc.setPlainText("abc");
        b.at(3);
        b.h.insertTable(1, 2, Qt::green);
        b.at(0);
        QTextTable *t = firstTable(&b.doc);
        SignalRecorder rec(&b.h);
        // Moving from 0 to 1 outside the table emits every reset signal in kResetPlain order, then
        // cursorPositionChanged.
        b.h.setCursorPosition(1);
        QCOMPARE(rec.names(), kResetPlain + QStringList{"cursorPositionChanged"});
        rec.clear();
        b.h.setCursorPosition(1); // unchanged
        QVERIFY(rec.names().isEmpty());
        // Moving into a cell adds the two table-only signals at their fixed places.
        b.h.setCursorPosition(t->cellAt(0, 1).firstPosition());
        QStringList inTable = kResetPlain;
        inTable.insert(inTable.indexOf("isTableChanged"), "verticalAlignmentChanged");
        inTable << "columnWidthChanged" << "cursorPositionChanged";
        QCOMPARE(rec.names(), inTable);
    }

    // Positions QML hands over while the text shrinks are held to the document.
    void positionsPastTheEnd()
    {
        // "abc def" has 7 characters, so every position below lies outside 0..7.
        Bench b;
        b.doc.setPlainText("abc def");
        // Position 50 is held to 7, the end, and the word there is "def" (4 to 6): 5 turns bold
        // and 1 does not.
        b.at(50);
        b.h.setBold(true);
        QVERIFY(!(formatAt(&b.doc, 1).fontWeight() == QFont::Bold));
        QVERIFY(formatAt(&b.doc, 5).fontWeight() == QFont::Bold);
        // The end 99 is held to 7, so italic covers 2 to 6.
        b.select(2, 99);
        b.h.setItalic(true);
        QVERIFY(!formatAt(&b.doc, 1).fontItalic());
        QVERIFY(formatAt(&b.doc, 2).fontItalic());
        QVERIFY(formatAt(&b.doc, 6).fontItalic());
        // The start -5 is held to 0, so only position 0 is underlined.
        b.select(-5, 1);
        b.h.setUnderline(true);
        QVERIFY(formatAt(&b.doc, 0).fontUnderline());
        QVERIFY(!formatAt(&b.doc, 1).fontUnderline());
    }

    // The document is not ours: once it is gone every read gives its default.
    void documentGoneFirst()
    {
        // A real TextEdit provides the document, so its destruction comes from QML rather than
        // from the test.
        QQmlEngine engine;
        QQmlComponent c(&engine);
        c.setData("import QtQuick 2.15\nTextEdit { textFormat: TextEdit.RichText; text: '<b>x</b>' }", QUrl());
        std::unique_ptr<QObject> edit(c.create());
        QVERIFY2(edit, qPrintable(c.errorString()));
        auto *qdoc = edit->property("textDocument").value<QQuickTextDocument *>();
        QVERIFY(qdoc);
        DocumentHandler h;
        SignalRecorder rec(&h);
        // Attaching a document emits documentChanged alone.
        h.setDocument(qdoc);
        QCOMPARE(rec.names(), QStringList{"documentChanged"});
        // At position 1 the handler reads the bold 'x' before the cursor.
        h.setCursorPosition(1);
        QVERIFY(h.bold());
        // Destroying the item destroys its document. The handler drops it, its getters fall back
        // to defaults, setters do nothing and toHtml is empty.
        edit.reset();
        QVERIFY(!h.document());
        QVERIFY(!h.bold());
        QCOMPARE(h.fontSize(), 16.0);
        h.setBold(true);
        QCOMPARE(h.toHtml(), QString());

        // A plain QTextDocument is handled the same way: deleting it below returns the getters to
        // their defaults.
        auto *plain = new QTextDocument;
        plain->setPlainText("y");
        h.setTextDocument(plain);
        QCOMPARE(h.textBackColor(), QColor(Qt::black)); // unset, read from the document
        delete plain;
        QCOMPARE(h.fontSize(), 16.0);
        QCOMPARE(h.textColor(), QColor(Qt::red));
    }

    void load_data()
    {
        QTest::addColumn<QString>("charset"); // empty: a missing file
        QTest::addColumn<bool>("qrc");
        QTest::newRow("UTF-8") << "utf-8" << false;
        QTest::newRow("GB2312") << "gb2312" << false;
        QTest::newRow("qrc") << "" << true;
        QTest::newRow("missing") << "" << false;
    }
    void load()
    {
        QFETCH(QString, charset);
        QFETCH(bool, qrc);
        QTemporaryDir dir;
        Bench b;
        // The document is filled and marked modified first, so the test can see what load leaves
        // alone and whether it clears the modified flag.
        b.doc.setPlainText("kept");
        b.doc.setModified(true);
        // The body mixes non-ASCII text with ASCII, so a wrong decoding shows up in the
        // comparison.
        const QString words = QString::fromUtf8("\xe7\xba\xa2\xe8\x89\xb2\xe5\xad\x97 red words");
        const QString html = QString("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                                     "charset=%1\"></head><body><p>%2</p></body></html>")
                                 .arg(charset, words);
        QString url;
        QString expected;
        if (!charset.isEmpty()) {
            const QString utf8 = dir.filePath("utf8.html");
            QFile f(utf8);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(html.toUtf8());
            f.close();
            QString file = utf8;
            // iconv re-encodes the UTF-8 file, and the byte check proves the result no longer
            // holds the UTF-8 form of the words.
            if (charset == "gb2312") {
                file = dir.filePath("gb.html");
                QProcess iconv;
                iconv.setStandardOutputFile(file);
                iconv.start("iconv", {"-f", "UTF-8", "-t", "GB2312", utf8});
                QVERIFY(iconv.waitForFinished(10000) && iconv.exitCode() == 0);
                QFile gb(file);
                QVERIFY(gb.open(QIODevice::ReadOnly));
                QVERIFY(!gb.readAll().contains(words.toUtf8())); // really another encoding
            }
            url = QUrl::fromLocalFile(file).toString();
            expected = html;
        } else if (qrc) {
            url = "qrc:/fonts/bs.ttf.license.txt";
            QFile f(":/fonts/bs.ttf.license.txt");
            QVERIFY(f.open(QIODevice::ReadOnly));
            // The resource is plain text, so its Latin-1 reading is what load is expected to hand
            // over.
            expected = QString::fromLatin1(f.readAll());
        } else {
            url = QUrl::fromLocalFile(dir.filePath("nothing.html")).toString();
        }
        SignalRecorder rec(&b.h);
        // load always records the path and emits filePathChanged once. A missing file emits
        // nothing else and leaves the modified flag set.
        b.h.load(url);
        QCOMPARE(b.h.filePath(), url);
        QCOMPARE(rec.count("filePathChanged"), 1);
        if (expected.isEmpty()) {
            QCOMPARE(rec.names(), QStringList{"filePathChanged"});
            QVERIFY(b.doc.isModified());
        } else {
            // On success the first signal is loaded, carrying the decoded text. All reset signals
            // follow in order, filePathChanged comes after the last of them, and the modified flag
            // is cleared.
            QCOMPARE(rec.count("loaded"), 1);
            QCOMPARE(rec.entries().first().name, QString("loaded"));
            QCOMPARE(rec.entries().first().args.value(0).toString(), expected);
            QCOMPARE(rec.namesAmong(kResetPlain), kResetPlain);
            QVERIFY(rec.indexOf("filePathChanged") > rec.indexOf("textBackColorChanged"));
            QVERIFY(!b.doc.isModified());
        }
        // In every case the document still reads "kept": the content is handed over only through
        // the loaded signal.
        QCOMPARE(b.doc.toPlainText(), QString("kept"));
        rec.clear();
        // Loading the same path again is a no-op with no signals.
        b.h.load(url); // the same path again
        QVERIFY(rec.names().isEmpty());
    }

    // The stored form read by an independent peer, by the item and through the screen JSON.
    void storedForm()
    {
        Bench b(120);
        QTextCursor c(&b.doc);
        // Layout of the text: "Bright" at 0 to 5, the non-ASCII character at 7 and "words" at 9 to
        // 13, so the three selections below colour each part separately.
        c.insertText(QString::fromUtf8("Bright \xe5\xad\x97 words"));
        b.select(0, 6);
        b.h.setTextColor(QColor("#ffff00"));
        b.select(7, 8);
        b.h.setTextColor(QColor("#00ff00"));
        b.select(9, 14);
        b.h.setTextColor(QColor("#0000ff"));
        b.h.setUnderline(true);
        b.at(14);
        // The table goes at position 14, the end of the text, and "cell" goes into its cell (1,
        // 1).
        b.h.insertTable(2, 2, QColor("#ff00ff"));
        QTextTable *t = firstTable(&b.doc);
        QVERIFY(t);
        t->cellAt(1, 1).firstCursorPosition().insertText("cell");
        const QString stored = b.h.toHtml();
        bool ok = false;
        // The peer script reads the stored string on standard input and returns the document's
        // words, the table cell's text included.
        const QByteArray words = testsupport::runPeer("richtext.py", {}, stored.toLatin1(), &ok);
        QVERIFY(ok);
        QCOMPARE(QString::fromUtf8(words), QString::fromUtf8("Bright \xe5\xad\x97 words cell"));

        KAVInfo item(KAVInfo::RichText, 2);
        // setContent keeps the stored string as field 1 unchanged, while content() returns the
        // decoded HTML; paraString carries it into a second item intact.
        item.setContent(stored);
        QCOMPARE(item.fields().value(1), stored);
        QCOMPARE(item.content(), b.doc.toHtml());
        KAVInfo copy(KAVInfo::RichText, 2);
        copy.setParaString(item.paraString());
        QCOMPARE(copy.content(), b.doc.toHtml());

        KAVSettings settings(QString{});
        // A minimal screen with one program, rect and item, so the stored text goes through
        // writing and reading the screen JSON.
        KAVScreen screen(&settings, 0, true, -1, 128, 64);
        auto *program = new KAVProgram(&screen);
        auto *rect = new KAVRect(64, 32);
        rect->setType(KAVInfo::RichText);
        rect->geometry = QRect(0, 0, 120, 32);
        auto *info = new KAVInfo(KAVInfo::RichText, 2, rect);
        info->setContent(stored);
        rect->infos.append(info);
        program->addRect(rect);
        screen.programs.append(program);
        KAVScreenJson json(&settings);
        KAVScreenJson::ReadResult r = json.readScreenJson(KAVScreenJson::writeScreenJson(&screen, false));
        QCOMPARE(r.status, KAVScreenJson::Ok);
        KAVRect *back = r.screen->programs.value(0) ? r.screen->programs.value(0)->firstRect() : nullptr;
        QVERIFY(back && back->infos.size() == 1);
        QCOMPARE(back->infos.first()->content(), b.doc.toHtml());
        QTextDocument reread;
        // Reparsing the HTML must bring back the table's border colour and each run's colour and
        // underline at positions 0, 7 and 10.
        reread.setHtml(back->infos.first()->content());
        QTextTable *t2 = firstTable(&reread);
        QVERIFY(t2);
        QCOMPARE(t2->format().borderBrush().color(), QColor("#ff00ff"));
        QCOMPARE(formatAt(&reread, 0).foreground().color(), QColor("#ffff00"));
        QCOMPARE(formatAt(&reread, 7).foreground().color(), QColor("#00ff00"));
        QCOMPARE(formatAt(&reread, 10).foreground().color(), QColor("#0000ff"));
        QVERIFY(formatAt(&reread, 10).fontUnderline());
    }
};

SORVANE_RENDER_TEST_MAIN(TestDocumentHandler)
#include "tst_documenthandler.moc"
