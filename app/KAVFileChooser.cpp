#include "app/KAVFileChooser.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <memory>

#include "app/KAVStartupIncubation.h"

namespace {
KAVFileChooser::Answer &answerSlot()
{
    static KAVFileChooser::Answer answer;
    return answer;
}

// The filters the dialog had when it was made (every file), for requests without one.
const char *const kMadeWithFilters = "madeWithFilters";

// The one dialog, built once and shown again at every request, so that no open builds Qt's
// dialog (its widgets, its folder model and that model's thread, its icons, its stored
// state) and no close tears it down while the window's thread should be drawing.
QPointer<QFileDialog> &keptDialog()
{
    static QPointer<QFileDialog> dialog;
    return dialog;
}

// Set once the kept dialog has been shown.
bool &keptDialogUsed()
{
    static bool used = false;
    return used;
}

// Qt's dialog stores its state in the settings folder when it is deleted: one built ahead
// but never shown is left to the end of the process, so that a run that never chose a
// file (the terms declined) writes nothing there.
void dropKeptDialog()
{
    if (keptDialogUsed())
        delete keptDialog().data();
}

// A dialog as the chooser shows it, opened on folder.
QFileDialog *newDialog(const QString &folder)
{
    auto *dialog = new QFileDialog(nullptr, QString(), folder);
    // Qt's own dialog: it looks the same on every desktop and keeps the selection order.
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setModal(true);
    dialog->setProperty(kMadeWithFilters, dialog->nameFilters());
    return dialog;
}

QFileDialog *dialogBuilt()
{
    QPointer<QFileDialog> &dialog = keptDialog();
    if (dialog)
        return dialog;
    static bool cleanupAdded = false;
    if (!cleanupAdded) {
        qAddPostRoutine(dropKeptDialog);
        cleanupAdded = true;
    }
    dialog = newDialog(QString());
    dialog->setObjectName(QStringLiteral("fileChooser"));
    // The style, the fonts and the layout are taken now, not at the first show.
    dialog->ensurePolished();
    dialog->adjustSize();
    return dialog;
}

// Walks up from a folder that has gone since the last request to the nearest one there is.
QString existingFolder(QString folder)
{
    while (!folder.isEmpty() && !QDir(folder).exists()) {
        const QString parent = QDir::cleanPath(folder + QStringLiteral("/.."));
        if (parent == folder)
            return QDir::currentPath();
        folder = parent;
    }
    return folder.isEmpty() ? QDir::currentPath() : folder;
}

// The dialog as a request wants it: its selection kind and filter, in the folder the last
// request left it in, with nothing chosen or typed yet.
void prepareFor(QFileDialog *dialog, const KAVFileChooser::Request &request)
{
    using Selection = KAVFileChooser::Selection;
    switch (request.selection) {
    case Selection::OneFile:
        dialog->setFileMode(QFileDialog::ExistingFile);
        break;
    case Selection::SeveralFiles:
        dialog->setFileMode(QFileDialog::ExistingFiles);
        break;
    case Selection::Folder:
        dialog->setFileMode(QFileDialog::Directory);
        break;
    }
    dialog->setOption(QFileDialog::ShowDirsOnly, request.selection == Selection::Folder);

    // A request without a filter gets the filter the dialog was made with (every file): an
    // empty list would leave the last request's filter on the folder view.
    const QStringList filters = request.filter.isEmpty() ? dialog->property(kMadeWithFilters).toStringList()
                                                         : QStringList{request.filter.simplified()};
    if (dialog->nameFilters() != filters)
        dialog->setNameFilters(filters);

    const QString folder = dialog->directory().absolutePath();
    const QString there = existingFolder(folder);
    if (there != folder)
        dialog->setDirectory(there);
    // the name field has the keys at every request, so that a path can be typed at once
    if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))) {
        name->clear();
        name->setFocus(Qt::OtherFocusReason);
    }
    for (auto *view : dialog->findChildren<QAbstractItemView *>()) {
        if (view->selectionModel())
            view->selectionModel()->clearSelection();
    }
}

// The completion list of the typed name is a window of its own: it is closed with the dialog,
// and its prefix is dropped, so that a folder whose listing comes in after the dialog closed
// (a path typed and Enter pressed at once) does not bring the list back over the program.
void closeCompletion(QFileDialog *dialog)
{
    const auto edits = dialog->findChildren<QLineEdit *>();
    for (QLineEdit *edit : edits) {
        QCompleter *completer = edit->completer();
        if (!completer)
            continue;
        completer->setCompletionPrefix(QString());
        if (completer->popup())
            completer->popup()->hide();
    }
}

// Where the keys were when the chooser opened: the window and the control in it.
struct KeyHolder
{
    QPointer<QWindow> window;
    QPointer<QObject> control;
    // the control showed the keys (a control without visualFocus shows them whenever it has them)
    bool shown = false;
};

KeyHolder keyHolder()
{
    KeyHolder holder;
    holder.window = QGuiApplication::focusWindow();
    holder.control = holder.window ? holder.window->focusObject() : nullptr;
    if (holder.control) {
        const QVariant visual = holder.control->property("visualFocus");
        holder.shown = !visual.isValid() || visual.toBool();
    }
    return holder;
}

// The keys go back to the window that had them when the chooser opened: a dialog without a
// parent leaves them to no one when it closes (without a window manager they stay nowhere),
// so the window asks for them again. The window gives them to the control that had them; a
// control that showed them shows them again (a window given the keys back marks its control
// as focused by the window, not by the keys).
void giveKeysBack(const KeyHolder &holder)
{
    QWindow *window = holder.window;
    if (!window || !window->isVisible())
        return;
    auto reshow = [holder] {
        QObject *control = holder.control;
        if (control && holder.shown && holder.window && holder.window->focusObject() == control
            && control->property("focusReason").isValid())
            control->setProperty("focusReason", int(Qt::TabFocusReason));
    };
    if (window->isActive()) {
        reshow();
        return;
    }
    // once the window has the keys again (the window system answers later), or not at all
    auto *waiter = new QObject(window);
    QObject::connect(window, &QWindow::activeChanged, waiter, [window, waiter, reshow] {
        if (!window->isActive())
            return;
        reshow();
        waiter->deleteLater();
    });
    QTimer::singleShot(3000, waiter, &QObject::deleteLater);
    window->requestActivate();
}

// A window of the program's own is shown: a splash does not count.
bool mainWindowShown()
{
    const auto windows = QGuiApplication::topLevelWindows();
    return std::any_of(windows.begin(), windows.end(),
                       [](QWindow *w) { return w->isExposed() && w->type() != Qt::SplashScreen; });
}

// how many times the builder below looked at the window
int &looks()
{
    static int count = 0;
    return count;
}

// Builds the dialog once the start is over, the program shows its window and that window has
// been left alone for a moment: every key press or mouse press puts it off again.
class IdleBuilder : public QObject
{
public:
    explicit IdleBuilder(int quietMs)
        : QObject(qApp)
    {
        m_timer.setSingleShot(true);
        m_timer.setInterval(quietMs);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            ++looks();
            // the window must have stood, the start over, for a whole quiet time
            const bool standing = mainWindowShown() && !KAVStartupIncubation::startUnderWay();
            const bool stoodBefore = m_standing;
            m_standing = standing;
            // while a test answers the requests itself, no dialog is built for it
            if (answerSlot() || !standing || !stoodBefore) {
                m_timer.start();
                return;
            }
            dialogBuilt();
            deleteLater();
        });
        qApp->installEventFilter(this);
        m_timer.start();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::TouchBegin:
        case QEvent::Wheel:
            m_timer.start();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QTimer m_timer;
    bool m_standing = false;
};
} // namespace

QStringList KAVFileChooser::choose(const Request &request)
{
    if (answerSlot())
        return answerSlot()(request);
    return runDialog(request);
}

void KAVFileChooser::setAnswer(Answer answer)
{
    answerSlot() = std::move(answer);
}

void KAVFileChooser::prepareWhenIdle(int quietMs)
{
    static bool asked = false;
    if (asked || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    asked = true;
    new IdleBuilder(quietMs);
}

int KAVFileChooser::idleLooks()
{
    return looks();
}

QFileDialog *KAVFileChooser::dialog()
{
    return keptDialog();
}

QStringList KAVFileChooser::runDialog(const Request &request)
{
    QFileDialog *kept = dialogBuilt();
    // a request made while the kept dialog is open (from inside it) gets one of its own
    std::unique_ptr<QFileDialog> own;
    QFileDialog *dialog = kept;
    if (kept->isVisible()) {
        own.reset(newDialog(kept->directory().absolutePath()));
        dialog = own.get();
    }
    prepareFor(dialog, request);
    if (dialog == kept)
        keptDialogUsed() = true;
    const KeyHolder holder = keyHolder();
    const bool accepted = dialog->exec() == QDialog::Accepted;
    const QStringList chosen = accepted ? dialog->selectedFiles() : QStringList();
    closeCompletion(dialog);
    giveKeysBack(holder);
    return chosen;
}
