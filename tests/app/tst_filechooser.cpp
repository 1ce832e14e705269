// The program's file chooser as the operator meets it: one dialog kept for the run, found at
// every request in the folder the last one left, with the request's filter and selection
// kind and nothing chosen or typed; built ahead of its first request while the program is
// left alone.
#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <functional>

#include "app/KAVFileChooser.h"

Q_DECLARE_METATYPE(KAVFileChooser::Selection)

namespace {

using Selection = KAVFileChooser::Selection;

// What the dialog showed when it came up.
struct Seen
{
    QPointer<QFileDialog> dialog;
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    bool dirsOnly = false;
    QStringList nameFilters;
    QStringList modelFilters;
    QString folder;
    QString typed;
    int selectedRows = 0;
};

// Runs one request; when the dialog is up, notes what it shows and hands it to act (which
// accepts or rejects it).
QStringList request(const KAVFileChooser::Request &r, Seen *seen, const std::function<void(QFileDialog *)> &act)
{
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        poll.stop();
        seen->dialog = dialog;
        seen->mode = dialog->fileMode();
        seen->dirsOnly = dialog->testOption(QFileDialog::ShowDirsOnly);
        seen->nameFilters = dialog->nameFilters();
        if (auto *model = dialog->findChild<QFileSystemModel *>())
            seen->modelFilters = model->nameFilters();
        seen->folder = dialog->directory().absolutePath();
        if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            seen->typed = name->text();
        seen->selectedRows = 0;
        for (auto *view : dialog->findChildren<QAbstractItemView *>()) {
            if (view->selectionModel())
                seen->selectedRows += view->selectionModel()->selectedIndexes().size();
        }
        act(dialog);
    });
    poll.start();
    // a dialog that never comes up fails the test instead of hanging it
    QTimer::singleShot(10000, [] {
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    return KAVFileChooser::choose(r);
}

KAVFileChooser::Request make(const char *filter, Selection selection)
{
    KAVFileChooser::Request r;
    r.filter = QString::fromLatin1(filter);
    r.selection = selection;
    return r;
}

void touch(const QString &path)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
}

} // namespace

class TestFileChooser : public QObject
{
    Q_OBJECT

private slots:
    // First: nothing has built the dialog yet in this process.
    void builtWhileLeftAlone()
    {
        QVERIFY(!KAVFileChooser::dialog());
        // a test's own answer stands for the dialog: none is built while it is set
        KAVFileChooser::setAnswer([](const KAVFileChooser::Request &) { return QStringList(); });
        KAVFileChooser::prepareWhenIdle(100);
        QTest::qWait(400);
        QVERIFY(!KAVFileChooser::dialog());
        KAVFileChooser::setAnswer({});
        // nor before the program shows a window
        QTest::qWait(400);
        QVERIFY(!KAVFileChooser::dialog());
        QWidget window;
        window.resize(200, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // keys pressed put it off
        QObject target;
        for (int i = 0; i < 8; ++i) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
            QCoreApplication::sendEvent(&target, &press);
            QTest::qWait(40);
            QVERIFY(!KAVFileChooser::dialog());
        }
        QTRY_VERIFY_WITH_TIMEOUT(KAVFileChooser::dialog(), 3000);
        QVERIFY(!KAVFileChooser::dialog()->isVisible());
    }

    void oneDialogForEveryRequest()
    {
        Seen first, second;
        QVERIFY(request(make("*.bin", Selection::OneFile), &first, [](QFileDialog *d) { d->reject(); }).isEmpty());
        QVERIFY(request(make("*.jpg *.png", Selection::SeveralFiles), &second, [](QFileDialog *d) { d->reject(); })
                    .isEmpty());
        // the first request's dialog is still there and came up again
        QVERIFY2(first.dialog, "the dialog of the first request was torn down");
        QCOMPARE(second.dialog.data(), first.dialog.data());
        QCOMPARE(second.dialog.data(), KAVFileChooser::dialog());
    }

    // Each request finds the dialog as it asks, whatever the one before left in it.
    void everyRequestFindsItsOwnState_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<Selection>("beforeSelection");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<Selection>("selection");
        QTest::addColumn<QFileDialog::FileMode>("mode");
        QTest::addColumn<QStringList>("filters");

        QTest::newRow("firmware after pictures") << "*.jpg *.png" << Selection::SeveralFiles << "*.bin"
                                                 << Selection::OneFile << QFileDialog::ExistingFile
                                                 << QStringList{QStringLiteral("*.bin")};
        QTest::newRow("pictures after a folder") << "" << Selection::Folder << "*.jpg *.png" << Selection::SeveralFiles
                                                 << QFileDialog::ExistingFiles
                                                 << QStringList{QStringLiteral("*.jpg *.png")};
        QTest::newRow("a folder after firmware") << "*.bin" << Selection::OneFile << "" << Selection::Folder
                                                 << QFileDialog::Directory << QStringList();
    }
    void everyRequestFindsItsOwnState()
    {
        QFETCH(QString, before);
        QFETCH(Selection, beforeSelection);
        QFETCH(QString, filter);
        QFETCH(Selection, selection);
        QFETCH(QFileDialog::FileMode, mode);
        QFETCH(QStringList, filters);

        QTemporaryDir dir;
        touch(dir.filePath(QStringLiteral("a.bin")));
        touch(dir.filePath(QStringLiteral("b.jpg")));
        // the operator goes to a folder, picks a file, types a name, and cancels
        Seen left, seen;
        request(make(qPrintable(before), beforeSelection), &left, [&](QFileDialog *d) {
            d->setDirectory(dir.path());
            d->selectFile(QStringLiteral("b.jpg"));
            if (auto *name = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                name->setText(QStringLiteral("typed"));
            d->reject();
        });
        request(make(qPrintable(filter), selection), &seen, [](QFileDialog *d) { d->reject(); });
        QCOMPARE(seen.mode, mode);
        QCOMPARE(seen.dirsOnly, selection == Selection::Folder);
        // the filters of a dialog made for this request alone, in the list and on the folder view
        QFileDialog fresh(nullptr, QString(), QString(), filter);
        fresh.setOption(QFileDialog::DontUseNativeDialog, true);
        QCOMPARE(seen.nameFilters, fresh.nameFilters());
        QVERIFY(fresh.findChild<QFileSystemModel *>());
        QCOMPARE(seen.modelFilters, fresh.findChild<QFileSystemModel *>()->nameFilters());
        if (!filters.isEmpty())
            QCOMPARE(seen.nameFilters, filters);
        QCOMPARE(seen.folder, QDir(dir.path()).absolutePath());
        QCOMPARE(seen.typed, QString());
        QCOMPARE(seen.selectedRows, 0);
    }

    // A path typed and Enter pressed at once, before its folder is listed: the dialog closes,
    // and its completion list does not come over the program when the listing arrives.
    void completionClosesWithTheDialog()
    {
        QTemporaryDir dir;
        for (const char *name : {"v.mp4", "a.png", "fw.bin"})
            touch(dir.filePath(QString::fromLatin1(name)));
        const QString path = QDir(dir.path()).absolutePath() + QStringLiteral("/v.mp4");
        QPointer<QWidget> popup;
        Seen seen;
        const QStringList chosen = request(make("", Selection::OneFile), &seen, [&](QFileDialog *d) {
            auto *name = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QVERIFY(name && name->completer());
            QCompleter *completer = name->completer();
            popup = completer->popup();
            // the start of a name in a folder not listed yet: no list, until the listing
            // arrives; the rest of the name follows and the dialog is accepted at once
            completer->setCompletionPrefix(path.left(path.size() - 4));
            completer->complete();
            QVERIFY(!popup->isVisible());
            name->setText(path);
            QMetaObject::invokeMethod(d, "accept");
        });
        QCOMPARE(chosen, QStringList{path});
        QVERIFY(popup);
        // the listing arrives after the dialog closed
        for (int i = 0; i < 20 && !popup->isVisible(); ++i)
            QTest::qWait(50);
        QVERIFY2(!popup->isVisible(), "the completion list is on the screen after the dialog closed");
    }

    // The window that had the keys when the chooser opened has them again once it closes.
    void keysGoBackToTheOpener()
    {
        QWidget opener;
        opener.setWindowTitle(QStringLiteral("opener"));
        opener.resize(200, 100);
        auto *field = new QLineEdit(&opener);
        opener.show();
        opener.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&opener));
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        Seen seen;
        request(make("", Selection::OneFile), &seen, [](QFileDialog *d) {
            // the dialog has the keys while it is up
            QTRY_VERIFY(d->windowHandle() && QGuiApplication::focusWindow() == d->windowHandle());
            d->reject();
        });
        QTRY_COMPARE(QGuiApplication::focusWindow(), opener.windowHandle());
        QVERIFY(field->hasFocus());
    }

    // The chosen files come back in order; the next request opens in their folder; a folder
    // removed since is left for its nearest parent there is.
    void choosesAndKeepsTheFolder()
    {
        QTemporaryDir dir;
        const QString inner = dir.filePath(QStringLiteral("inner"));
        QVERIFY(QDir().mkpath(inner));
        touch(inner + QStringLiteral("/one.png"));
        touch(inner + QStringLiteral("/two.png"));
        Seen seen;
        const QStringList chosen = request(make("*.png", Selection::SeveralFiles), &seen, [&](QFileDialog *d) {
            d->setDirectory(inner);
            if (auto *name = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                name->setText(QStringLiteral("\"two.png\" \"one.png\""));
            QMetaObject::invokeMethod(d, "accept");
        });
        QCOMPARE(chosen, (QStringList{inner + QStringLiteral("/two.png"), inner + QStringLiteral("/one.png")}));

        request(make("*.png", Selection::SeveralFiles), &seen, [](QFileDialog *d) { d->reject(); });
        QCOMPARE(seen.folder, QDir(inner).absolutePath());
        QCOMPARE(seen.typed, QString());

        QVERIFY(QDir(inner).removeRecursively());
        request(make("*.png", Selection::SeveralFiles), &seen, [](QFileDialog *d) { d->reject(); });
        QCOMPARE(seen.folder, QDir(dir.path()).absolutePath());
    }
};

QTEST_MAIN(TestFileChooser)
#include "tst_filechooser.moc"
