#include "app/KAVFileChooser.h"

#include <QFileDialog>

namespace {
KAVFileChooser::Answer &answerSlot()
{
    static KAVFileChooser::Answer answer;
    return answer;
}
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

QStringList KAVFileChooser::runDialog(const Request &request)
{
    QFileDialog dialog(nullptr, QString(), QString(), request.filter);
    // Qt's own dialog: it looks the same on every desktop and keeps the selection order.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setModal(true);
    switch (request.selection) {
    case Selection::OneFile:
        dialog.setFileMode(QFileDialog::ExistingFile);
        break;
    case Selection::SeveralFiles:
        dialog.setFileMode(QFileDialog::ExistingFiles);
        break;
    case Selection::Folder:
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        break;
    }
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}
