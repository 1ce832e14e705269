/*
 * Tests that the sheet panel opens the table editor, a modal KAVTableDialog, on the current sheet
 * item's KAVTableModel, and that the manager guards that model while the editor is open. Because
 * the dialog is modal, openTableEditor only returns once it is closed. Each test therefore arms a
 * polling timer with whileOpen before the call. The timer finds the visible dialog, runs the
 * checks inside that call and closes the dialog. init gives every test a fresh manager with a 256
 * x 128 screen, and cleanup drops the file chooser answer and the manager.
 */
#include <QAction>
#include <QComboBox>
#include <QFontDatabase>
#include <QJsonDocument>
#include <QPainter>
#include <QScreen>
#include <QQmlApplicationEngine>
#include <QSignalSpy>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

#include <functional>

#include "app/KAVFileChooser.h"
#include "app/KAVFontList.h"
#include "app/KAVMediaImport.h"
#include "app/LEDManager.h"
#include "editors/KAVTableDialog.h"
#include "editors/KAVTableModel.h"
#include "editors/NewSheetDialog.h"
#include "editors/SheetSelector.h"
#include "model/KAVInfo.h"
#include "model/KAVRect.h"
#include "model/KAVScreen.h"
#include "support/ManagerFixture.h"
#include "support/TestSupport.h"

namespace {

// Runs answer on the table editor once openTableEditor has it on screen, then closes it.
// The returned watcher deletes itself once it answered.
QTimer *whileOpen(std::function<void(KAVTableDialog *)> answer, bool *seen = nullptr)
{
    // The timer has no parent. It frees itself once it finds a dialog, so a caller whose dialog
    // never appears must delete it.
    auto *timer = new QTimer;
    // Polls every 5 ms, so a 50 ms wait gives it about ten chances to find a dialog.
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, answer, seen] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *d = qobject_cast<KAVTableDialog *>(w);
            if (d && d->isVisible()) {
                // Stopped before answer runs, because answer may spin the event loop (qWait,
                // nested dialogs) and a still-running timer would fire again and run answer twice.
                timer->stop();
                timer->deleteLater();
                if (seen)
                    *seen = true;
                answer(d);
                // Closing the dialog is what lets the caller's openTableEditor return.
                d->close();
                return;
            }
        }
    });
    timer->start();
    return timer;
}

// The action may sit on either bar; widgetForAction gives null on a bar that lacks it, so only a
// bar that holds it gets the click.
void clickAction(KAVTableDialog *d, const char *key)
{
    for (QToolBar *bar : {d->formatBar(), d->layoutBar()})
        if (QWidget *w = bar->widgetForAction(d->action(key)))
            QTest::mouseClick(w, Qt::LeftButton);
}

} // namespace

// The table editor as the sheet panel opens it on the current sheet item.
class TestTableEditor : public QObject
{
    Q_OBJECT
    QQmlApplicationEngine engine;
    // Recreated in init and destroyed in cleanup, so no project state passes from one test to the
    // next.
    std::unique_ptr<LEDManager> m;

    // Turns the current area into one of the given type holding a single new item, sized 200 x 64
    // so the table model reports those dimensions. setShowRectIndex reselects the area so
    // currentInfo returns the new item.
    KAVInfo *useItem(int type)
    {
        KAVRect *area = m->currentRect();
        area->setType(type);
        area->geometry = QRect(0, 0, 200, 64);
        area->clearInfos();
        area->infos << new KAVInfo(type, 2, area);
        m->setShowRectIndex(m->rectIndex());
        return m->currentInfo();
    }

private slots:
    void init()
    {
        m = testsupport::freshManager(&engine);
        m->setScreenWidth(256);
        m->setScreenHeight(128);
    }
    void cleanup()
    {
        // Clears the chooser answer, since a test's lambda captures locals by reference and must
        // not outlive the test.
        KAVFileChooser::setAnswer({});
        m.reset();
    }

    void opensOnTheSheetItem()
    {
        m->setColorType(1); // a full-colour screen: the long colour list
        KAVInfo *sheet = useItem(KAVInfo::Sheet);
        KAVTableModel *model = KAVTableModel::of(sheet);
        QVERIFY(model);
        QSignalSpy refreshed(m.get(), &LEDManager::refreshImage);
        // A guarded pointer, so the test can see the dialog being deleted after it closes.
        QPointer<KAVTableDialog> first;
        bool seen = false;
        whileOpen(
            [&](KAVTableDialog *d) {
                first = d;
                QCOMPARE(m->tableDialog(), d);
                QCOMPARE(d->model(), model);
                QCOMPARE(d->windowModality(), Qt::ApplicationModal);
                QVERIFY(d->isModal());
                QCOMPARE(d->size(), QSize(750, 500));
                QCOMPARE(model->rectWidth(), 200);
                QCOMPARE(model->rectHeight(), 64);
                QCOMPARE(model->rowCount(), 5);

                const QStringList names = m->fontList()->fontDisplayNames();
                const QStringList system = QFontDatabase().families();
                QComboBox *box = d->fontBox();
                // Expects one entry fewer than the program's names plus the system families, e.g.
                // 3 names and 10 families give 12 entries.
                QCOMPARE(box->count(), names.size() + system.size() - 1);
                for (int i = 0; i < names.size(); ++i)
                    QCOMPARE(box->itemText(i), names.at(i));
                if (!system.isEmpty())
                    QCOMPARE(box->itemText(names.size()), system.first());
                QCOMPARE(d->internalFontNames().mid(0, m->fontList()->fontFamilies().size()),
                         m->fontList()->fontFamilies());
                // A font is selected exactly when "tlei" is among the internal font names.
                QCOMPARE(d->internalFontNames().indexOf("tlei") >= 0, box->currentIndex() >= 0);

                QStringList colours = m->showColors();
                QVERIFY(colours.size() > 10);
                // The last entry of the manager's list is dropped before the prefix comparison.
                colours.removeLast();
                QCOMPARE(d->colorList().mid(0, colours.size()), colours);
                QVERIFY(d->colorList().contains("black") || d->colorList().contains("#000000"));
                // Every colour becomes a button except the "none" and "more" entries.
                QCOMPARE(d->colorChooser()->colorButtons().size(),
                         d->colorList().size() - d->colorList().count("none") - d->colorList().count("more"));

                refreshed.clear();
                model->setData(model->index(0, 0), "typed", Qt::EditRole);
                // Each cell edit asks the manager for exactly one image refresh.
                QCOMPARE(refreshed.size(), 1);
            },
            &seen);
        m->openTableEditor();
        QVERIFY(seen);
        QVERIFY(!m->tableDialog());
        // Deletion of the closed dialog is deferred, so the check polls until the pointer clears.
        QTRY_VERIFY(first.isNull());

        // again: a new dialog on the same model, which kept the edit
        seen = false;
        whileOpen([&](KAVTableDialog *d) { QCOMPARE(d->model(), model); }, &seen);
        m->openTableEditor();
        QVERIFY(seen);
        QCOMPARE(model->cell(0, 0)->text, QString("typed"));

        // the edited table is what the project stores
        m->saveToFile("sheet");
        // An edit after the save is lost when the saved project is read back.
        model->setData(model->index(0, 0), "changed later", Qt::EditRole);
        m->openProjectFile("sheet");
        QVERIFY(m->currentInfo() && KAVTableModel::of(m->currentInfo()));
        QCOMPARE(KAVTableModel::of(m->currentInfo())->cell(0, 0)->text, QString("typed"));
    }

    // A program read back through the cloud while the editor is open does not take the
    // editor's table away: it is refused with a message, and the edit goes on.
    void readBackWhileEditing()
    {
        KAVInfo *sheet = useItem(KAVInfo::Sheet);
        QPointer<KAVTableModel> model = KAVTableModel::of(sheet);
        KAVScreen *screen = m->currentScreen();
        QByteArray json = QJsonDocument(m->writeScreenJson(screen)).toJson();
        QByteArray reply = QByteArray::fromHex("000E01");
        // Appends the JSON length as four bytes, most significant first, e.g. a 300-byte JSON adds
        // 00 00 01 2C.
        for (int shift = 24; shift >= 0; shift -= 8)
            reply.append(char((json.size() >> shift) & 0xFF));
        reply += json;
        QSignalSpy results(m.get(), &LEDManager::commandResult);
        QSignalSpy operate(m.get(), &LEDManager::cloudOperate);
        bool seen = false;
        whileOpen(
            [&](KAVTableDialog *d) {
                // Arrives inside the open editor, so it must be refused with a commandResult and
                // no cloudOperate.
                m->cloud_DataReceived(0, "0", "0", 0, reply);
                QVERIFY(!model.isNull());
                QCOMPARE(d->model(), model.data());
                model->setData(model->index(0, 0), "still here", Qt::EditRole);
            },
            &seen);
        m->openTableEditor();
        QVERIFY(seen);
        QVERIFY(!model.isNull());
        QCOMPARE(m->currentScreen(), screen);
        QCOMPARE(model->cell(0, 0)->text, QString("still here"));
        QCOMPARE(results.size(), 1);
        QCOMPARE(results.at(0).at(1).toString(), testsupport::managerText("closeTableEditorFirst"));
        QCOMPARE(operate.size(), 0);
        // once it is closed, the same answer is placed
        m->cloud_DataReceived(0, "0", "0", 0, reply);
        QCOMPARE(operate.size(), 1);
        QCOMPARE(operate.at(0).at(1).toString(), testsupport::managerText("SuccessReadProgram"));
    }

    // Without a sheet item nothing opens; without an open editor the forwards do nothing.
    void nothingWithoutASheet()
    {
        useItem(KAVInfo::Caption);
        bool seen = false;
        // No dialog ever appears here, so the watcher never frees itself and the unique_ptr owns
        // it.
        std::unique_ptr<QTimer> watcher(whileOpen([](KAVTableDialog *) {}, &seen));
        m->openTableEditor();
        QTest::qWait(50);
        QVERIFY(!seen);
        QVERIFY(!m->tableDialog());
        // Both forwards must do nothing while no editor is open, and neither may open one.
        m->readSheet("Sheet1");
        m->selectFileByDialog(KAVMediaImport::Workbook, "/nowhere.xlsx");
        QVERIFY(!m->tableDialog());
    }

    // The import asks through the program's file chooser with the workbook filter; a file
    // chosen in the program's own dialog (kind 6) reaches the open editor.
    void workbooksReachTheOpenEditor()
    {
        // The workbook fixtures are written outside the test; the "ready" marker shows they exist.
        QVERIFY2(QFile::exists(SORVANE_XLSX_FIXTURES "/ready"), "the workbook fixtures were not written");
        const QString basic = SORVANE_XLSX_FIXTURES "/lx_basic.xlsx";
        const QString two = SORVANE_XLSX_FIXTURES "/lx_two.xlsx";
        KAVTableModel *model = KAVTableModel::of(useItem(KAVInfo::Sheet));
        QList<KAVFileChooser::Request> asked;
        // Every chooser request is recorded and answered with the basic workbook.
        KAVFileChooser::setAnswer([&](const KAVFileChooser::Request &r) {
            asked << r;
            return QStringList{basic};
        });
        whileOpen([&](KAVTableDialog *d) {
            // The click asks the chooser once with the workbook filter and loads the basic
            // workbook, whose third cell of the first row reads "text".
            clickAction(d, "openExcel");
            QCOMPARE(asked.size(), 1);
            QCOMPARE(asked.first().filter, QString("*.xlsx"));
            QCOMPARE(model->cell(0, 2)->text, QString("text"));

            emit d->openFileDialog();
            QCOMPARE(m->fileDialogType(), int(KAVMediaImport::Workbook));

            // the QML file dialog's answer, then the QML worksheet choice
            bool chooser = false;
            // Fires inside selectFileByDialog's nested loop once the worksheet chooser shows. It
            // rejects the chooser so the call returns. colorMode tells the chooser apart from a
            // colour selector.
            QTimer::singleShot(0, [&chooser] {
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (auto *s = qobject_cast<SheetSelector *>(w); s && s->isVisible() && !s->colorMode()) {
                        chooser = true;
                        s->reject();
                    }
            });
            m->selectFileByDialog(KAVMediaImport::Workbook, QUrl::fromLocalFile(two).toString());
            QVERIFY(chooser);
            // Choosing the sheet by name loads the two-row "Second" sheet.
            m->readSheet("Second");
            QCOMPARE(model->cell(0, 0)->text, QString("2"));
            QCOMPARE(model->rowCount(), 2);
        });
        m->openTableEditor();
    }

    // On a small screen the editor stands wholly on it, its title bar included: the client
    // stands below the frame's top, which stays on the screen.
    void staysOnTheScreen_data()
    {
        QTest::addColumn<QSize>("client");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("frameWidths"); // the frame's left, top, right and bottom widths
        QTest::addColumn<QRect>("placed");
        // Worked: the 752 x 527 framed window is centred; horizontal slack 48 gives left 24 + 1 =
        // 25, and vertical slack 73 gives top 37 (the half pixel goes to the top) + 22 = 59.
        QTest::newRow("800 x 600") << QSize(750, 500) << QRect(0, 0, 800, 600) << QRect(1, 22, 1, 5)
                                   << QRect(25, 59, 750, 500);
        QTest::newRow("1024 x 768 with a panel") << QSize(750, 500) << QRect(0, 30, 1024, 738) << QRect(1, 22, 1, 5)
                                                 << QRect(137, 158, 750, 500);
        // The client shrinks to 640 - 2 = 638 by 480 - 27 = 453 and sits just inside the frame at
        // 1, 22.
        QTest::newRow("too small: made smaller") << QSize(750, 500) << QRect(0, 0, 640, 480) << QRect(1, 22, 1, 5)
                                                 << QRect(1, 22, 638, 453);
        // Centring is relative to the available area's origin, e.g. x = 800 + (800 - 750) / 2 =
        // 825.
        QTest::newRow("second screen") << QSize(750, 500) << QRect(800, 0, 800, 600) << QRect(0, 30, 0, 0)
                                       << QRect(825, 65, 750, 500);
    }
    void staysOnTheScreen()
    {
        QFETCH(QSize, client);
        QFETCH(QRect, available);
        QFETCH(QRect, frameWidths);
        QFETCH(QRect, placed);
        // The data row carries the four frame widths in a QRect; they are read back here as
        // margins.
        const QMargins frame(frameWidths.x(), frameWidths.y(), frameWidths.width(), frameWidths.height());
        const QRect got = KAVTableDialog::placeOnScreen(client, available, frame);
        QCOMPARE(got, placed);
        // The window with its frame added must fit wholly within the available area.
        QVERIFY(available.contains(got.marginsAdded(frame)));
    }
    // The editor as it opens: placed by that rule on its screen (the headless screen is 800 x 600).
    void opensOnTheScreen()
    {
        useItem(KAVInfo::Sheet);
        bool seen = false;
        whileOpen(
            [&](KAVTableDialog *d) {
                const QRect screen = d->screen()->availableGeometry();
                // At least 20 pixels must be left above the client for a title bar.
                QVERIFY2(d->geometry().top() - screen.top() >= 20,
                         qPrintable(QStringLiteral("room for a title bar above the client at %1").arg(d->geometry().top())));
                QVERIFY(screen.contains(d->geometry()));
            },
            &seen);
        m->openTableEditor();
        QVERIFY(seen);
    }

    // Pictures of the editor for a person to look at (SORVANE_TABLE_SHOTS=<folder>): the
    // editor on a sample table, the colour chooser over it, the new-sheet dialog and the
    // worksheet chooser.
    void screenshots()
    {
        const QString folder = qEnvironmentVariable("SORVANE_TABLE_SHOTS");
        if (folder.isEmpty())
            QSKIP("SORVANE_TABLE_SHOTS names no folder");
        m->setColorType(1);
        KAVTableModel *t = KAVTableModel::of(useItem(KAVInfo::Sheet));
        // The area and the model are widened together to the full 256-pixel screen width.
        m->currentRect()->geometry = QRect(0, 0, 256, 128);
        t->setRectWidth(256);
        t->newSheet(6, 4);
        const char *texts[6][4] = {{"Item", "Qty", "Price", "Note"}, {"Tea", "2", "3.50", "left top"},
                                   {"Coffee", "1", "2.80", "centre"}, {"Juice", "4", "1.20", "right bottom"},
                                   {"Merged block", "", "", "bold"}, {"", "", "", "italic underline"}};
        // Qt alignment flags per row, e.g. 33 is AlignTop|AlignLeft, 132 is
        // AlignVCenter|AlignHCenter and 66 is AlignBottom|AlignRight.
        const int aligns[6] = {132, 33, 132, 66, 129, 68};
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 4; ++c) {
                const QModelIndex i = t->index(r, c);
                t->setData(i, QString::fromUtf8(texts[r][c]), Qt::DisplayRole);
                t->setData(i, aligns[r], Qt::TextAlignmentRole);
                QFont f("tlei");
                f.setPixelSize(13);
                f.setBold(r == 0 || (r == 4 && c == 3));
                f.setItalic(r == 5 && c == 3);
                f.setUnderline(r == 5 && c == 3);
                t->setData(i, f, Qt::FontRole);
                if (r == 0)
                    t->setData(i, "#1e90ff", Qt::BackgroundRole);
                if (c == 2 && r > 0)
                    t->setData(i, "#ffff00", Qt::ForegroundRole);
                if (r == 2)
                    t->setData(i, "#006400", Qt::BackgroundRole);
            }
        // Merges rows 4 to 5 across columns 0 to 2 into one block.
        t->mergeCells({t->index(4, 0), t->index(5, 2)});
        t->setGridColor(QColor("#ff0000"));

        auto save = [&folder](const QImage &image, const char *name) {
            QVERIFY(image.save(folder + "/" + name));
        };
        whileOpen([&](KAVTableDialog *d) {
            // Gives the dialog time to lay out and paint before it is grabbed.
            QTest::qWait(200);
            d->view()->selectionModel()->select(
                QItemSelection(t->index(1, 1), t->index(2, 2)), QItemSelectionModel::Select);
            QTest::qWait(100);
            const QImage editor = d->grab().toImage();
            save(editor, "table-editor.png");

            // Each popup is grabbed on its own and drawn centred over a copy of the editor
            // picture, so one image shows both.
            auto over = [&](QWidget *popup) {
                QImage both = editor.copy();
                QPainter p(&both);
                const QPoint at((editor.width() - popup->width()) / 2, (editor.height() - popup->height()) / 2);
                p.drawImage(at, popup->grab().toImage());
                return both;
            };
            d->colorChooser()->setType("font");
            d->colorChooser()->show();
            QTest::qWait(100);
            save(over(d->colorChooser()), "table-colours.png");
            d->colorChooser()->hide();
            d->newSheetDialog()->show();
            QTest::qWait(100);
            save(over(d->newSheetDialog()), "table-newsheet.png");
            d->newSheetDialog()->hide();
            // Names with a comma, a space and digits are included to show how the chooser lays
            // them out.
            d->sheetChooser()->setItems({"S,2", "Second", "Summary 2024"});
            d->sheetChooser()->show();
            QTest::qWait(100);
            save(over(d->sheetChooser()), "table-worksheets.png");
            d->sheetChooser()->hide();
        });
        m->openTableEditor();
    }
};

SORVANE_NETWORK_TEST_MAIN(TestTableEditor)
#include "tst_tableeditor.moc"
