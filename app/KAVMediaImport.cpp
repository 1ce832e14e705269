/*
 * Turns the operator's file choices into chooser filters, local paths, and copies in the
 * user-resource folder with catalogue entries, and keeps the temporary video frame of the crop
 * popup. A picture import runs checkPicture, readPicture and addPicture in that order;
 * importPicture chains them and stops at the first failure, and only addPicture writes to the disk
 * or the catalogue. copyToFolder picks a numbered name that is used neither by an entry in the
 * folder nor by a catalogue item of origin 2. cropOf and cropClosed share m_frame: cropOf deletes
 * any frame left from before and records the new one, and cropClosed deletes it.
 */
#include "app/KAVMediaImport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>
#include <QUrl>

#include "model/KAVInfo.h"
#include "model/KAVPaths.h"
#include "model/KAVPictureReader.h"
#include "model/KAVRandom.h"
#include "model/KAVResource.h"

namespace {
// The size an imported picture is decoded at to show that it reads.
constexpr int kCheckSide = 64;
const char *const kPictures = "*.jpg *.jpeg *.jpe *.png *.bmp *.gif";

// One row of kKinds: a request kind with its chooser filter and its selection.
struct KindRow
{
    int kind;
    const char *filter;
    KAVFileChooser::Selection selection;
};

using S = KAVFileChooser::Selection;
// The file requests QML makes, by kind; 100 and above share the last row but one.
const KindRow kKinds[] = {
    {KAVMediaImport::PictureItem,        kPictures,                               S::SeveralFiles},
    {KAVMediaImport::AreaBackground,     kPictures,                               S::SeveralFiles},
    {KAVMediaImport::VideoContent,       "*.mp4 *.avi *.mpeg *.mov *.mkv *.3gp",  S::OneFile},
    {KAVMediaImport::UserFont,           "*.ttf *.otf",                           S::SeveralFiles},
    {KAVMediaImport::Firmware,           "*.bin",                                 S::OneFile},
    {KAVMediaImport::ProgramBackground,  kPictures,                               S::SeveralFiles},
    {KAVMediaImport::Workbook,           "*.xlsx",                                S::OneFile},
    {KAVMediaImport::ExportFolder,       "",                                      S::Folder},
    {KAVMediaImport::ControllerFirmware, "*.bin",                                 S::OneFile},
    {KAVMediaImport::Border,             "*.jpg *.jpeg *.jpe *.png *.bmp",        S::OneFile},
    {KAVMediaImport::Texture,            "*.gif",                                 S::SeveralFiles},
    {KAVMediaImport::CategoryImage,      kPictures,                               S::SeveralFiles},
};
// The row for kinds that have none of their own, such as negative kinds or 11 to 99: no filter,
// several files.
const KindRow kOtherKind = {-1, "", S::SeveralFiles};

// A name counts as taken when an imported catalogue item has it or an entry by that name is in the
// folder. isSymLink catches a link whose target is gone, for which exists() is false. folder is
// joined to name with no separator, so it must end in "/".
bool isTaken(const QString &folder, const QString &name, const QSet<QString> &names)
{
    if (names.contains(name))
        return true;
    const QFileInfo file(folder + name);
    return file.exists() || file.isSymLink();
}
} // namespace

KAVFileChooser::Request KAVMediaImport::request(int kind)
{
    const KindRow *row = &kOtherKind;
    // Every kind from 100 up looks for the CategoryImage row; kind 103, for example, finds it.
    const int key = kind >= CategoryImage ? int(CategoryImage) : kind;
    for (const KindRow &r : kKinds) {
        if (r.kind == key)
            row = &r;
    }
    KAVFileChooser::Request request;
    request.filter = QString::fromLatin1(row->filter);
    request.selection = row->selection;
    return request;
}

QString KAVMediaImport::localFile(const QString &pathOrUrl)
{
    if (pathOrUrl.isEmpty())
        return QString();
    if (pathOrUrl.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        const QUrl url(pathOrUrl);
        // A file URL of another host is a network share, not this computer's disk.
        if (!url.isValid() || !url.isLocalFile() || !url.host().isEmpty())
            return QString();
        return KAVPaths::toLocalPath(pathOrUrl);
    }
    // Any other URL scheme, and the program's own resources, are not chosen files.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    if (pathOrUrl.startsWith(QLatin1Char(':')) || (scheme.match(pathOrUrl).hasMatch()
                                                   && !QDir::isAbsolutePath(pathOrUrl)))
        return QString();
    return pathOrUrl;
}

QString KAVMediaImport::backgroundPara(int index, const QString &previous)
{
    // Example: previous "gif-3-2" keeps mode 2, so backgroundPara(5, "gif-3-2") is "gif-5-2".
    // Previous "gif-3-7", an empty text, or a text with fewer than three fields gives "gif-5-0".
    const QStringList fields = previous.split(QLatin1Char('-'));
    QString mode = QStringLiteral("0");
    if (fields.size() > 2) {
        static const QRegularExpression scale(QStringLiteral("^[0-4]$"));
        if (scale.match(fields.at(2)).hasMatch())
            mode = fields.at(2);
    }
    return QStringLiteral("gif-%1-%2").arg(index).arg(mode);
}

bool KAVMediaImport::isCropText(const QString &text)
{
    static const QRegularExpression crop(QStringLiteral("^[0-9]+-[0-9]+-[0-9]+-[0-9]+$"));
    // The pattern already limits each part to digits, but toInt still fails on a part past the int
    // range: "0-0-0-99999999999" is refused.
    if (!crop.match(text).hasMatch())
        return false;
    for (const QString &part : text.split(QLatin1Char('-'))) {
        bool ok = false;
        part.toInt(&ok);
        if (!ok)
            return false;
    }
    return true;
}

KAVMediaImport::KAVMediaImport(KAVResource *catalogue, const QString &folder)
    : m_catalogue(catalogue), m_folder(folder)
{
}

int KAVMediaImport::categoryOf(int kind) const
{
    // Fixed kinds look up their category by type key, so the position they get follows the
    // catalogue's current order.
    switch (kind) {
    case PictureItem:
    case AreaBackground:
    case ProgramBackground:
        return m_catalogue->backgroundTypeIndex(QStringLiteral("gif"));
    case Border:
        return m_catalogue->backgroundTypeIndex(QStringLiteral("lace"));
    case Texture:
        return m_catalogue->backgroundTypeIndex(QStringLiteral("XC"));
    default:
        break;
    }
    // Kinds 0 to 99 that are not in the switch import no picture.
    if (kind < CategoryImage)
        return -1;
    // kind is at least CategoryImage here, so position is never negative; kind 102, for example,
    // is the third category.
    const int position = kind - CategoryImage;
    const QVector<ResourceCategory> categories = m_catalogue->categories();
    // The colour category holds colours, not pictures.
    if (position >= categories.size() || categories.at(position).type == QLatin1String("color"))
        return -1;
    return position;
}

KAVMediaImport::Imported KAVMediaImport::importPicture(const QString &source, int categoryPosition)
{
    // Because the steps stop at the first failure, a picture that fails to read is never copied or
    // appended.
    Imported result = checkPicture(source, categoryPosition);
    if (result.failure != Failure::None)
        return result;
    // Only a category of type "lace" gets the border height limit.
    result.failure = readPicture(source, result.type == QLatin1String("lace"));
    if (result.failure != Failure::None)
        return result;
    return addPicture(source, categoryPosition);
}

KAVMediaImport::Imported KAVMediaImport::checkPicture(const QString &source, int categoryPosition,
                                                      bool *readsLong) const
{
    Imported result;
    // Set before any return, so a caller never reads a stale value.
    if (readsLong)
        *readsLong = false;
    const QVector<ResourceCategory> categories = m_catalogue->categories();
    if (categoryPosition < 0 || categoryPosition >= categories.size()) {
        result.failure = Failure::Refused;
        return result;
    }
    result.type = categories.at(categoryPosition).type;
    // The declared size first: a picture past the bounds is refused before any pixel.
    const KAVPictureReader reader(source);
    // Only TooLarge ends the check here; any other reader status is left for readPicture to find.
    if (reader.status() == KAVPictureReader::Status::TooLarge) {
        result.failure = Failure::TooLarge;
        result.message = reader.tooLargeMessage(QFileInfo(source).fileName());
        return result;
    }
    if (readsLong)
        *readsLong = reader.readsLong();
    return result;
}

KAVMediaImport::Failure KAVMediaImport::readPicture(const QString &source, bool border)
{
    // A decoding at a small size (a photo decodes at an eighth of its sides) shows that the
    // picture reads.
    KAVPictureReader reader(source);
    // A null image here means the file did not decode.
    const QImage picture = reader.read(QSize(kCheckSide, kCheckSide));
    // For a border, a picture that does not decode is also reported as BorderTooHigh. The height
    // compared is the size the reader reports, not the 64-pixel decode.
    if (border && (picture.isNull() || reader.size().height() > kMaxBorderHeight))
        return Failure::BorderTooHigh;
    if (picture.isNull())
        return Failure::Unreadable;
    return Failure::None;
}

KAVMediaImport::Imported KAVMediaImport::addPicture(const QString &source, int categoryPosition)
{
    Imported result;
    // The category position is checked again because addPicture can be called on its own, as the
    // last of the three steps.
    const QVector<ResourceCategory> categories = m_catalogue->categories();
    if (categoryPosition < 0 || categoryPosition >= categories.size()) {
        result.failure = Failure::Refused;
        return result;
    }
    result.type = categories.at(categoryPosition).type;
    result.name = copyToFolder(source, m_folder);
    if (result.name.isEmpty()) {
        result.failure = Failure::CopyFailed;
        return result;
    }
    // The file is copied before the entry is appended, so the catalogue never names a file that is
    // not there.
    result.index = m_catalogue->appendResource(categoryPosition, result.name, 2);
    if (result.index < 0) {
        // A name the catalogue cannot hold (a suffix with "," or "|"): no stray copy.
        QFile::remove(m_folder + result.name);
        result.failure = Failure::Refused;
        return result;
    }
    // The QML address is looked up by the category's type key and the new index as text.
    result.address = m_catalogue->resourcePaths(result.type, KAVResource::QmlAddress,
                                                QString::number(result.index));
    return result;
}

QSet<QString> KAVMediaImport::importedNames() const
{
    // A removed item keeps its name in the catalogue; a new copy must not take it over.
    QSet<QString> names;
    for (const ResourceCategory &category : m_catalogue->categories()) {
        for (const ResourceItem &item : category.items) {
            // Only items with origin 2, the value addPicture passes to appendResource, reserve
            // their names.
            if (item.origin == 2)
                names.insert(item.name);
        }
    }
    return names;
}

QString KAVMediaImport::copyToFolder(const QString &source, const QString &folder) const
{
    const QString fileName = QFileInfo(source).fileName();
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    // The suffix follows the last dot: "a.tar.gz" gives "gz". A name with no dot gives an empty
    // suffix, so the copy is named like "417.".
    const QString suffix = dot < 0 ? QString() : fileName.mid(dot + 1);
    auto nameOf = [&suffix](quint32 n) { return QString::number(n) + QLatin1Char('.') + suffix; };

    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        return QString();
    const QSet<QString> names = importedNames();
    QString name;
    for (int draw = 0; draw < kMaxDraws && name.isEmpty(); ++draw) {
        // Reducing modulo kNameRange gives numbers 0 to 99999.
        const QString candidate = nameOf(KAVRandom::next() % kNameRange);
        if (!isTaken(folder, candidate, names))
            name = candidate;
    }
    if (name.isEmpty()) {
        // A crowded folder: the lowest free number, from one listing of the folder.
        QSet<QString> taken = names;
        const QStringList present =
            QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString &entry : present)
            taken.insert(entry);
        // The listing is taken once, but isTaken still asks the disk about each candidate the
        // listing lacks.
        for (quint32 n = 0; n < quint32(kNameRange) && name.isEmpty(); ++n) {
            const QString candidate = nameOf(n);
            if (!taken.contains(candidate) && !isTaken(folder, candidate, names))
                name = candidate;
        }
    }
    // The result is empty when all 100000 numbers are taken. QFile::copy fails when the target
    // exists, so a file that appears under the chosen name after the checks also gives an empty
    // result.
    if (name.isEmpty() || !QFile::copy(source, folder + name))
        return QString();
    return name;
}

bool KAVMediaImport::cropOf(KAVInfo *item, const QString &frameFile, Crop *out)
{
    if (!item)
        return false;
    Crop crop;
    QSize size(-1, -1);
    if (item->type() == KAVInfo::Video) {
        // One frame at a time: a frame left by an earlier popup goes first.
        if (!m_frame.isEmpty())
            QFile::remove(m_frame);
        m_frame.clear();
        item->setCaptureImagePath(frameFile);
        if (!item->saveCaptureImage()) {
            // A failed save may have left a partial file, which is removed here. m_frame stays
            // empty, so cropClosed has nothing to delete.
            QFile::remove(frameFile);
            return false;
        }
        m_frame = frameFile;
        crop.path = KAVPaths::toFileUrl(frameFile);
        size = item->videoSize();
    } else if (item->type() == KAVInfo::Picture) {
        // A picture item's content must split on "-" into exactly three fields: field 0 is the
        // type key and field 1 the index. A first field of "0" is refused.
        const QStringList parts = item->content().split(QLatin1Char('-'));
        if (parts.size() != 3 || parts.at(0) == QLatin1String("0"))
            return false;
        crop.path = m_catalogue->resourcePaths(parts.at(0), KAVResource::QmlAddress, parts.at(1));
        if (crop.path.isEmpty())
            return false;
        const QString file = m_catalogue->resourcePaths(parts.at(0), KAVResource::FilePath, parts.at(1));
        // QImageReader reads the size from the header. When it cannot, size stays -1 by -1, and an
        // uncropped result then has width and height -1.
        const QSize read = QImageReader(file).size();
        if (read.isValid())
            size = read;
    } else {
        return false;
    }
    const QString stored = item->cutPara();
    // "0-0-0-0" counts as no crop, so the whole frame or picture is offered. Example:
    // "10-20-300-200" gives left 10, top 20, width 300, height 200.
    if (isCropText(stored) && stored != QLatin1String("0-0-0-0")) {
        const QStringList parts = stored.split(QLatin1Char('-'));
        crop.left = parts.at(0).toInt();
        crop.top = parts.at(1).toInt();
        crop.width = parts.at(2).toInt();
        crop.height = parts.at(3).toInt();
    } else {
        crop.width = size.width();
        crop.height = size.height();
    }
    *out = crop;
    return true;
}

void KAVMediaImport::cropClosed(KAVInfo *current)
{
    if (current && current->type() == KAVInfo::Video) {
        // A capture path the item got elsewhere is deleted too, unless it is the frame cropOf
        // saved, which is deleted below.
        if (!current->captureImagePath().isEmpty() && current->captureImagePath() != m_frame)
            QFile::remove(current->captureImagePath());
        current->setCaptureImagePath(QString());
    }
    // This runs for a null or non-video item as well, so a saved frame never outlives the popup.
    if (!m_frame.isEmpty())
        QFile::remove(m_frame);
    m_frame.clear();
}
