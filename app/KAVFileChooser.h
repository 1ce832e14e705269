#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QFileDialog;

// The program's one road to a file or folder chooser. Every request goes through
// choose(); a test puts its own answer there and is handed the request instead of a
// window.
class KAVFileChooser
{
public:
    enum class Selection {
        OneFile,       // one existing file
        SeveralFiles,  // any number of existing files
        Folder,        // one folder
    };

    struct Request
    {
        QString filter;      // name filter, "" for none
        Selection selection = Selection::SeveralFiles;
    };

    using Answer = std::function<QStringList(const Request &)>;

    // The chosen paths in the chooser's order; empty when the operator cancelled.
    // Without an answer set, a modal dialog without parent asks the operator. It is one
    // dialog kept for the whole run: each request finds it in the folder the last one left,
    // with the request's filter and selection kind and nothing chosen or typed.
    static QStringList choose(const Request &request);

    // Replaces the dialog; an empty answer brings the dialog back.
    static void setAnswer(Answer answer);

    // Builds the dialog ahead of its first request, once the start is over and a window of
    // the program's own (a splash does not count) has stood for quietMs with no key or button
    // pressed (nothing is built while an answer is set). Asked once; later calls do nothing.
    static void prepareWhenIdle(int quietMs = 1500);
    // How many times the builder has looked whether the window stood idle for its quiet time
    // (what a test waits for, rather than for time to pass).
    static int idleLooks();

    // The kept dialog; null before it is built.
    static QFileDialog *dialog();

private:
    static QStringList runDialog(const Request &request);
};
