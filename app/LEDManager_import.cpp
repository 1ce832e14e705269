// LEDManager: files from the operator's disk (pictures, backgrounds, borders, textures,
// videos, fonts, firmware), the crop hand-off and the user colours. The rules live in
// KAVMediaImport; these members choose by the request's kind and announce the changes.
#include "app/LEDManager.h"

#include <QFile>
#include <QFileInfo>

#include "app/KAVFileChooser.h"
#include "app/KAVMediaImport.h"
#include "app/KAVAutosave.h"
#include "editors/KAVTableDialog.h"
#include "model/KAVClock.h"
#include "model/KAVInfo.h"
#include "model/KAVPictureReader.h"
#include "model/KAVProgram.h"
#include "model/KAVRect.h"
#include "model/KAVResource.h"
#include "render/KAVFFmpeg.h"
#include "render/KAVVideoProbe.h"
#include "model/KAVWorkQueue.h"
#include "render/LEDPreviewWork.h"

namespace {
constexpr int kPictureArea = 1;
}

KAVMediaImport *LEDManager::mediaImport() const
{
    if (!m_import)
        m_import = std::make_shared<KAVMediaImport>(m_resource, m_backgroundFolder);
    return m_import.get();
}

// --- file requests -------------------------------------------------------------------------

void LEDManager::openFileDialog(int type)
{
    m_fileDialogType = type;
    const KAVFileChooser::Request request = KAVMediaImport::request(type);
    QStringList chosen = KAVFileChooser::choose(request);
    if (request.selection != KAVFileChooser::Selection::SeveralFiles && chosen.size() > 1)
        chosen = chosen.mid(0, 1);
    if (type == KAVMediaImport::ExportFolder) {
        if (!chosen.isEmpty() && !chosen.first().isEmpty())
            exportToFolder(chosen.first());
        return;
    }
    for (const QString &path : chosen)
        handleGetImageFile(path);
}

void LEDManager::selectFileByDialog(int type, QString path)
{
    m_fileDialogType = type;
    handleGetImageFile(path);
}

void LEDManager::handleGetImageFile(QString path)
{
    const int kind = m_fileDialogType;
    const QString file = KAVMediaImport::localFile(path);
    switch (kind) {
    case KAVMediaImport::PictureItem:
        importPictureItem(file);
        break;
    case KAVMediaImport::AreaBackground:
        importBackground(file, false);
        break;
    case KAVMediaImport::ProgramBackground:
        importBackground(file, true);
        break;
    case KAVMediaImport::VideoContent:
        if (!file.isEmpty() && m_curInfo && m_curInfo->type() == KAVInfo::Video)
            takeVideo(file);
        break;
    case KAVMediaImport::UserFont:
        if (!file.isEmpty() && addLocalFont(file)) {
            emit allFontsChanged();
            emit infoFontIndexChanged();
            emit commandResult(0, tr("addFontSuccess"));
        } else {
            emit commandResult(0, tr("addFontError"));
        }
        break;
    case KAVMediaImport::Firmware:
        takeFirmware(file, false);
        break;
    case KAVMediaImport::ControllerFirmware:
        takeFirmware(file, true);
        break;
    case KAVMediaImport::Workbook:
        // Only the open table editor takes a workbook.
        if (m_tableDialog && !file.isEmpty())
            m_tableDialog->loadExcel(file);
        break;
    case KAVMediaImport::ExportFolder:
        break;
    default:
        if (kind == KAVMediaImport::Border || kind >= KAVMediaImport::Texture)
            importCategoryImage(file, kind);
        break;
    }
    if (kind < KAVMediaImport::ProgramBackground || kind == KAVMediaImport::ExportFolder)
        refreshNow();
}

void LEDManager::reportImportFailure(int failure, const QString &message, const QString &file)
{
    const QString name = QFileInfo(file).fileName();
    if (!message.isEmpty()) {
        emit commandResult(0, message);
    } else if (KAVMediaImport::Failure(failure) == KAVMediaImport::Failure::BorderTooHigh) {
        emit commandResult(0, tr("cannotAddImageWhenHeightOver16"));
    } else if (KAVMediaImport::Failure(failure) == KAVMediaImport::Failure::Unreadable && !name.isEmpty()
               && QFileInfo(file).isFile()) {
        // what is wrong with the file: no picture at all (whatever its name says), or one
        // whose data break off or are damaged
        const bool picture = KAVPictureReader(file).status() != KAVPictureReader::Status::Unreadable;
        emit commandResult(0, (picture ? tr("pictureDamaged") : tr("notAPicture")).arg(name));
    } else if (KAVMediaImport::Failure(failure) == KAVMediaImport::Failure::CopyFailed && !name.isEmpty()) {
        emit commandResult(0, tr("pictureNotCopied").arg(name));
    } else {
        emit commandResult(0, tr("importImageFailed"));
    }
}

// Copies a chosen picture into the user folder and a category (by default that of picture
// items) and announces it; the new position, or -1 after the failure was reported.
int LEDManager::importIntoCatalogue(const QString &file, int category)
{
    KAVMediaImport *import = mediaImport();
    if (category < 0)
        category = import->categoryOf(KAVMediaImport::PictureItem);
    const KAVMediaImport::Imported picture = import->importPicture(file, category);
    if (picture.failure != KAVMediaImport::Failure::None) {
        reportImportFailure(int(picture.failure), picture.message, file);
        return -1;
    }
    emit resourceItemChanged(picture.type, 0, picture.address, 1);
    return picture.index;
}

KAVWorkQueue *LEDManager::importQueue()
{
    if (!m_importQueue) {
        m_importQueue = std::make_shared<KAVWorkQueue>();
        connect(m_importQueue.get(), &KAVWorkQueue::pendingChanged, this, &LEDManager::noteBusy);
    }
    return m_importQueue.get();
}

void LEDManager::noteBusy()
{
    const bool busy = (m_importQueue && m_importQueue->pending() > 0) || (m_previewWork && m_previewWork->running() > 0);
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void LEDManager::finishWorkAside()
{
    if (m_importQueue)
        m_importQueue->finishAll();
    m_previewWork->finishAll();
}

void LEDManager::importThen(const QString &file, int category, std::function<bool()> alive,
                            std::function<void(int, bool)> use)
{
    KAVMediaImport *import = mediaImport();
    if (category < 0)
        category = import->categoryOf(KAVMediaImport::PictureItem);
    bool readsLong = false;
    const KAVMediaImport::Imported checked = import->checkPicture(file, category, &readsLong);
    // Refused from its header at once, whatever waits before it.
    if (checked.failure != KAVMediaImport::Failure::None) {
        reportImportFailure(int(checked.failure), checked.message, file);
        return;
    }
    KAVWorkQueue *queue = importQueue();
    if (!readsLong && queue->pending() == 0) {
        const int index = importIntoCatalogue(file, category);
        if (index >= 0)
            use(index, false);
        return;
    }
    // Decoded on the import's thread; a picture chosen after it waits its turn.
    const bool border = checked.type == QLatin1String("lace");
    queue->queue<int>([file, border] { return int(KAVMediaImport::readPicture(file, border)); },
                 [this, file, category, alive, use](int failure) {
                     if (!alive())
                         return;
                     if (KAVMediaImport::Failure(failure) != KAVMediaImport::Failure::None) {
                         reportImportFailure(failure, QString(), file);
                         return;
                     }
                     const KAVMediaImport::Imported picture = mediaImport()->addPicture(file, category);
                     if (picture.failure != KAVMediaImport::Failure::None) {
                         reportImportFailure(int(picture.failure), picture.message, file);
                         return;
                     }
                     emit resourceItemChanged(picture.type, 0, picture.address, 1);
                     use(picture.index, true);
                 });
}

void LEDManager::addPictureItem(KAVRect *area, int index, bool later)
{
    auto *item = new KAVInfo(KAVInfo::Picture, m_languageIndex, area);
    item->setContent(QStringLiteral("gif-%1-0").arg(index));
    area->infos.append(item);
    if (area != m_curRect) {
        // the operator went on meanwhile: the area it was chosen for takes it, and shows it
        if (m_autosave)
            m_autosave->noteChange();
        announceArea(area, area->infos.size() - 1);
        return;
    }
    m_curInfo = item;
    m_infoIndex = m_curRect->infos.size() - 1;
    refreshAreaState(true);
    if (later)
        refreshNow();
}

void LEDManager::importPictureItem(const QString &file)
{
    // Items of an area share its type: pictures go into picture areas only.
    if (!m_curRect || m_curRect->type() != kPictureArea)
        return;
    const QPointer<KAVRect> area(m_curRect);
    importThen(file, -1, [area] { return area && area->type() == kPictureArea; },
               [this, area](int index, bool later) { addPictureItem(area, index, later); });
}

void LEDManager::takeVideo(const QString &file)
{
    switch (KAVVideoProbe::check(file)) {
    case KAVVideoProbe::Verdict::Video:
        setInfoContent(file);
        emit infoContentChanged();
        break;
    case KAVVideoProbe::Verdict::NoLibraries:
        emit commandResult(0, tr("videoNeedsFFmpeg").arg(KAVFFmpeg::libraryNames()));
        break;
    case KAVVideoProbe::Verdict::NotVideo:
        emit commandResult(0, tr("videoUnreadable").arg(QFileInfo(file).fileName()));
        break;
    }
}

// A background picture is imported like a picture item's and named by its catalogue
// position: the renderers draw catalogue backgrounds only, and no earlier file is
// deleted, whatever the previous background named.
void LEDManager::importBackground(const QString &file, bool program)
{
    if (program ? !m_curProgram : !m_curRect)
        return;
    if (!program) {
        const QPointer<KAVRect> area(m_curRect);
        importThen(file, -1, [area] { return !area.isNull(); }, [this, area](int index, bool later) {
            area->bkPara = KAVMediaImport::backgroundPara(index, area->bkPara);
            if (area != m_curRect) {
                if (m_autosave)
                    m_autosave->noteChange();
                announceArea(area, 0);
                return;
            }
            emit rectBKParaChanged();
            emit resourceTypeStringChanged();
            if (later)
                refreshNow();
        });
        return;
    }
    const QPointer<KAVProgram> target(m_curProgram);
    importThen(file, -1, [target] { return !target.isNull(); }, [this, target](int index, bool) {
        const QString para = KAVMediaImport::backgroundPara(index, target->bkPara);
        if (target == m_curProgram) {
            setProgramBKPara(para);
            emit programBKParaChanged();
            emit switchToProgramView();
            return;
        }
        // The operator went on to another program: the one it was chosen for takes it, and
        // its areas give their own backgrounds up as they would have.
        if (para == target->bkPara)
            return;
        target->bkPara = para;
        // The rule of the program's own screen, wherever the operator went meanwhile.
        const KAVScreen *screen = screenHolding(target);
        for (KAVRect *area : target->rects) {
            if (area)
                giveAreaBackgroundUp(area, screen);
        }
        if (m_autosave)
            m_autosave->noteChange();
    });
}

void LEDManager::importCategoryImage(const QString &file, int kind)
{
    KAVMediaImport *import = mediaImport();
    const int category = import->categoryOf(kind);
    if (category < 0)
        return;
    importThen(file, category, [] { return true; }, [](int, bool) {});
}

void LEDManager::takeFirmware(const QString &file, bool controllerList)
{
    if (controllerList) {
        if (file.isEmpty())
            emit commandResult(0, tr("readUpgradeFileError"));
        else
            upgradeController(file, 2); // in cloud mode through the upload, each device checked
        return;
    }
    if (m_communicationMode >= 1 && m_communicationMode <= 3) {
        // The main window lets the operator choose the controllers to upgrade.
        if (file.isEmpty())
            emit commandResult(0, tr("readUpgradeFileError"));
        else
            emit cloudOperate(9, file);
        return;
    }
    if (m_communicationMode != 0 && m_communicationMode != 4)
        return;
    cmd_upgrade(file);
}

void LEDManager::handleProgress(double percent, int cur, int all)
{
    emit progressChanged(QString::number(percent * 100, 'f', 2) + QLatin1Char('%'), cur, all, false);
}

void LEDManager::handleResult(QString reason)
{
    emit commandResult(0, reason);
}

void LEDManager::deleteFile(QString path)
{
    const QString file = KAVMediaImport::localFile(path);
    if (!file.isEmpty() && QFileInfo(file).isFile())
        QFile::remove(file);
}

// --- the crop popup --------------------------------------------------------------------------

void LEDManager::openCuttingView()
{
    const QString frame = m_appFolder
                          + KAVClock::now().toString(QStringLiteral("yyyyMMddhhmmss"))
                          + QStringLiteral("_v.png");
    KAVMediaImport::Crop crop;
    if (mediaImport()->cropOf(m_curInfo, frame, &crop))
        emit imageSelected(crop.path, crop.left, crop.top, crop.width, crop.height);
}

void LEDManager::imageIntercepted(QString para)
{
    mediaImport()->cropClosed(m_curInfo);
    // The popup can hand back "NaN" parts; only a whole crop is stored.
    if (!m_curInfo || !KAVMediaImport::isCropText(para))
        return;
    m_curInfo->setCutPara(para);
    refreshNow();
}

// --- colours ---------------------------------------------------------------------------------

void LEDManager::addUserColor(QColor c, int type)
{
    if (!c.isValid())
        return;
    const QString name = c.name();
    if (type == 0) {
        if (showColors().contains(name))
            return;
        const QString key = QStringLiteral("userColors");
        const QString old = m_tools.stringValue(key);
        m_tools.setStringValue(key, old.isEmpty() ? name : old + QLatin1Char(',') + name);
        emit showColorsChanged();
        return;
    }
    const int colours = m_resource->backgroundTypeIndex(QStringLiteral("color"));
    if (m_resource->appendResource(colours, name, 1) < 0)
        return;
    emit resourceItemChanged(QStringLiteral("color"), 0, name, 1);
}

// --- seams of the controller side -------------------------------------------------------

void LEDManager::setClientNum(QString num)
{
    if (m_sendQueueWalking) // the running send keeps its targets
        return;
    if (num.endsWith(QLatin1Char(',')))
        num.chop(1);
    m_clientNum = num;
}
