// LEDManager: the host of the table editor dialog.
#include "app/LEDManager.h"

#include <QFontDatabase>

#include "app/KAVFileChooser.h"
#include "app/KAVFontList.h"
#include "app/KAVMediaImport.h"
#include "editors/KAVTableDialog.h"
#include "editors/KAVTableModel.h"
#include "model/KAVInfo.h"
#include "model/KAVRect.h"

// Nothing opens unless there is a current area and a current item, the item is a sheet, and
// KAVTableModel::of yields a model for it.
void LEDManager::openTableEditor()
{
    if (!m_curRect || !m_curInfo || m_curInfo->type() != KAVInfo::Sheet || !KAVTableModel::of(m_curInfo))
        return;
    const QSize area = m_curRect->geometry.size();
    // The dialog is built and wired only when no dialog is held. The pointer is cleared after exec
    // returns, so a later call builds and wires a new one.
    if (!m_tableDialog) {
        m_tableDialog = new KAVTableDialog(KAVTableModel::of(m_curInfo), area, nullptr);
        m_tableDialog->setWindowModality(Qt::ApplicationModal);
        m_tableDialog->resize(750, 500);
        m_tableDialog->setModal(true);
        connect(m_tableDialog, &KAVTableDialog::contentChanged, this, &LEDManager::refreshNow);
        // The dialog's file request only sets the pending kind to Workbook, so the next path the
        // manager handles goes to the table editor's loadExcel.
        connect(m_tableDialog, &KAVTableDialog::openFileDialog, this,
                [this] { m_fileDialogType = KAVMediaImport::Workbook; });
        // The import asks through the program's one file chooser, with the workbook filter.
        m_tableDialog->setWorkbookChooser([] {
            // value(0) gives the first chosen path, or an empty string when nothing was chosen.
            return KAVFileChooser::choose(KAVMediaImport::request(KAVMediaImport::Workbook)).value(0);
        });
        refreshNow();
    }
    // System families are appended to both lists in the same order, so past the program's own
    // fonts the display list and the internal list match by position.
    const QStringList system = QFontDatabase().families();
    QStringList display, internal;
    if (KAVFontList *fonts = fontList()) {
        display = fonts->fontDisplayNames();
        internal = fonts->fontFamilies();
    }
    m_tableDialog->setFontList(display + system, internal + system);
    m_tableDialog->setColorList(showColors());
    m_tableDialog->setRectSize(area);
    // exec blocks in its own event loop until the dialog closes.
    m_tableDialog->exec();
    m_tableDialog = nullptr;
}

KAVTableDialog *LEDManager::tableDialog() const
{
    // Null when no dialog is held.
    return m_tableDialog.data();
}

void LEDManager::readSheet(QString name)
{
    // Without an open dialog the sheet name is dropped.
    if (m_tableDialog)
        m_tableDialog->readSheet(name);
}
