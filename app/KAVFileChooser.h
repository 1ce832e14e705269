#pragma once

#include <QString>
#include <QStringList>

#include <functional>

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
    // Without an answer set, a modal dialog without parent asks the operator.
    static QStringList choose(const Request &request);

    // Replaces the dialog; an empty answer brings the dialog back.
    static void setAnswer(Answer answer);

private:
    static QStringList runDialog(const Request &request);
};
