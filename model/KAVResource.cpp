/*
 * Keeps the catalogue of background resources: built-in categories made from a fixed table and
 * merged at start with a JSON index of downloaded items. On request it turns an item into a file
 * path, a QML address or a bare name. Items are addressed by category position and item position,
 * so a removal clears the name but keeps the slot. Readers copy the list under m_mutex and work on
 * the copy; writers change it under that mutex, release it, and then rewrite the index under
 * m_saveMutex. Type keys and file names from the index or from callers are checked so that local
 * paths stay inside the download folder.
 */
#include "model/KAVResource.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QSaveFile>

#include "model/KAVPaths.h"
#include "model/KAVTimeZones.h"

namespace {

constexpr int kLanguageCount = 14;
// Position of the English name in a names list, used by displayName when the requested language
// has none.
constexpr int kEnglish = 2;

// A run of numbered item names: prefix, first and last number, digits, extension.
struct NameRun
{
    // E.g. {"b", 1, 25, 2, "gif"} yields b01.gif to b25.gif, and {"", 1, 30, 1, "gif"} yields
    // 1.gif to 30.gif, the digit count being only a minimum.
    const char *prefix;
    int first;
    int last;
    int digits;
    const char *extension;
};

struct BuiltInCategory
{
    const char *type;
    // Display names in language order joined by ","; "lace" has a single one.
    const char *names;
    QVector<NameRun> runs;
    // "color" lists its colours instead.
    QStringList colours;
};

const QVector<BuiltInCategory> &builtInCategories()
{
    // The table order fixes category positions 0 to 4 and the run order fixes item positions,
    // which builtInItemCount relies on; gif gets 168 items, colour 15, lace none.
    static const QVector<BuiltInCategory> table = {
        {"simple",
         "Simple,Simple,Simple,Simple,Simple,Simple,Simple,Simple,Simple,Simple,Simple,Simple,"
         "简易背景,簡易背景",
         {{"", 1, 30, 1, "gif"}},
         {}},
        {"color",
         "Monochrome,Monochrome,Monochrome,Monochrome,Monochrome,Monochrome,Monochrome,"
         "Monochrome,Monochrome,Monochrome,Monochrome,Monochrome,纯色背景,純色背景",
         {},
         {"#00ffff", "#00a8fe", "#0ed145", "#c4ff0e", "#3f48cc", "#ff7f27", "#b97a56", "#88001b",
          "#b83dba", "#ff00ff", "#ffffff", "#ffff00", "#0000ff", "#00ff00", "#ff0000"}},
        {"gif",
         "Colorful,Colorful,Colorful,Colorful,Colorful,Colorful,Colorful,Colorful,Colorful,"
         "Colorful,Colorful,Colorful,炫酷背景,炫酷背景",
         {{"b", 1, 25, 2, "gif"},
          {"c", 1, 21, 2, "gif"},
          {"d", 1, 30, 2, "gif"},
          {"e", 1, 27, 2, "gif"},
          {"f", 1, 36, 2, "gif"},
          {"k", 1, 4, 2, "gif"},
          {"l", 1, 4, 2, "gif"},
          {"m", 1, 8, 2, "png"},
          {"m", 10, 10, 2, "jpg"},
          {"m", 11, 11, 2, "png"},
          {"m", 12, 22, 2, "jpg"}},
         {}},
        {"XC", "xc,xc,xc,xc,xc,xc,xc,xc,xc,xc,xc,xc,xc,xc", {{"", 1, 22, 1, "gif"}}, {}},
        {"lace", "lace", {}, {}},
    };
    return table;
}

ResourceCategory makeCategory(const BuiltInCategory &b)
{
    ResourceCategory c;
    c.type = QString::fromLatin1(b.type);
    c.names = QString::fromUtf8(b.names).split(QLatin1Char(','));
    for (const NameRun &run : b.runs) {
        for (int n = run.first; n <= run.last; ++n) {
            c.items.append({QStringLiteral("%1%2.%3")
                                .arg(QLatin1String(run.prefix))
                                .arg(n, run.digits, 10, QLatin1Char('0'))
                                .arg(QLatin1String(run.extension)),
                            0});
        }
    }
    for (const QString &colour : b.colours)
        c.items.append({colour, 0});
    return c;
}

// Items of a built-in category that came with the program; they never go away.
int builtInItemCount(int position)
{
    // Computed once from the table; this is valid because the constructor puts the built-in
    // categories first, in table order.
    static const QVector<int> counts = [] {
        QVector<int> v;
        for (const BuiltInCategory &b : builtInCategories())
            v << makeCategory(b).items.size();
        return v;
    }();
    return position >= 0 && position < counts.size() ? counts.at(position) : 0;
}

int typeIndexIn(const QVector<ResourceCategory> &categories, const QString &type)
{
    // "0" is the type field of the empty parameter "0-0-0" and never names a category.
    if (type == QLatin1String("0"))
        return -1;
    for (int i = 0; i < categories.size(); ++i) {
        if (categories.at(i).type == type)
            return i;
    }
    return -1;
}

QString pathIn(const QVector<ResourceCategory> &categories, const QString &downloadFolder,
               int typeIndex, int mode, int itemIndex)
{
    if (typeIndex < 0 || typeIndex >= categories.size())
        return QString();
    const ResourceCategory &c = categories.at(typeIndex);
    if (itemIndex < 0 || itemIndex >= c.items.size())
        return QString();
    const ResourceItem &item = c.items.at(itemIndex);
    if (item.removed())
        return QString();
    // Colours are values rather than files, so every mode returns them as they are.
    if (c.type == QLatin1String("color") || mode == KAVResource::BareName)
        return item.name;

    QString local;
    switch (item.origin) {
    case 0: {
        // Relative for QML, which resolves it against the resource folder of its documents.
        const QString rel = QStringLiteral("background/%1/%2").arg(c.type, item.name);
        return mode == KAVResource::FilePath ? QLatin1Char(':') + rel : rel;
    }
    // Origin 1 files carry their type as a prefix and origin 2 files do not: type "gif" and name
    // "x.gif" give <folder>gif-x.gif or <folder>x.gif.
    case 1:
        local = downloadFolder + c.type + QLatin1Char('-') + item.name;
        break;
    case 2:
        local = downloadFolder + item.name;
        break;
    default:
        return item.name;
    }
    // Only QmlAddress turns the local path into a file URL; the other modes give the path itself.
    return mode == KAVResource::QmlAddress ? KAVPaths::toFileUrl(local) : local;
}

// Display name for a language; categories that brought fewer names fall back to the
// English one, then to any name, then to the type key.
QString displayName(const ResourceCategory &c, int languageIndex)
{
    // E.g. a category added with the single name "Sky" shows it for every language: index 2 is
    // missing, so the loop takes the first non-empty name.
    if (languageIndex >= 0 && languageIndex < c.names.size() && !c.names.at(languageIndex).isEmpty())
        return c.names.at(languageIndex);
    if (kEnglish < c.names.size() && !c.names.at(kEnglish).isEmpty())
        return c.names.at(kEnglish);
    for (const QString &n : c.names) {
        if (!n.isEmpty())
            return n;
    }
    return c.type;
}

} // namespace

KAVResource *KAVResource::instance(const QString &folder)
{
    // Thread-safe creation on first use; lives until the process ends.
    static KAVResource catalogue(folder);
    // The folder counts only on the first call; later calls get the same catalogue whatever they
    // pass.
    return &catalogue;
}

KAVResource::KAVResource(const QString &folder, QObject *parent)
    : QObject(parent),
      m_downloadFolder(folder.isEmpty() ? KAVPaths::appFile(QStringLiteral("Download/background/"))
                                        : folder),
      m_fieldSeparator(QStringLiteral("-K)H(V-")),
      m_sensorParaSeparator(QStringLiteral("-K)P(V-")),
      m_sensorSelfDefinedSeparator(QStringLiteral("-K)S(V-")),
      m_sensorSelfDefinedStringSeparator(QStringLiteral("-K)d(V-")),
      m_sensorClassSeparator(QStringLiteral("-K)C(V-"))
{
    // Needed because paths are formed by plain concatenation of the folder and a file name.
    if (!m_downloadFolder.endsWith(QLatin1Char('/')))
        m_downloadFolder += QLatin1Char('/');
    // Built-in categories go first and the index appends to them; builtInItemCount assumes this
    // order.
    QVector<ResourceCategory> categories;
    for (const BuiltInCategory &b : builtInCategories())
        categories << makeCategory(b);
    readIndexFile(categories);
    m_categories = categories;
}

bool KAVResource::isPlainFileName(const QString &name)
{
    // Any name containing "..", such as "a..b", is refused, not only a parent-folder step.
    if (name.isEmpty() || name == QLatin1String(".") || name.contains(QLatin1String("..")))
        return false;
    for (const QChar c : name) {
        // Path and drive separators, and the separators of the index file's own text.
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':')
            || c == QLatin1Char(',') || c == QLatin1Char('|') || c.unicode() < 0x20)
            return false;
    }
    return true;
}

bool KAVResource::isBuiltInBorderName(const QString &name)
{
    static const QString folder = QStringLiteral("lace/");
    return name.startsWith(folder) && isPlainFileName(name.mid(folder.size()));
}

bool KAVResource::isIndexList(const QString &text)
{
    // Digits and commas only: "0,3,12" passes, while "-1", " 3" and the empty text do not.
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c != QLatin1Char(',') && (c < QLatin1Char('0') || c > QLatin1Char('9')))
            return false;
    }
    return true;
}

bool KAVResource::isValidTypeKey(const QString &type)
{
    // ASCII letters, digits and underscore only, because the key becomes part of a file name for
    // origin 1 and of a resource folder path.
    if (type.isEmpty())
        return false;
    for (const QChar c : type) {
        const ushort u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')
                        || u == '_';
        if (!ok)
            return false;
    }
    return true;
}

bool KAVResource::acceptItem(const QString &type, const QString &name, int origin) const
{
    if (origin < 0 || origin > 2 || !isValidTypeKey(type) || !isPlainFileName(name))
        return false;
    // Origin 0 names resolve inside the program's resources, so the folder check does not apply.
    if (origin == 0)
        return true;
    // The cleaned path must start with the cleaned folder plus "/", so a name cannot reach a
    // sibling folder whose name merely begins the same way.
    const QString local = origin == 1 ? m_downloadFolder + type + QLatin1Char('-') + name
                                      : m_downloadFolder + name;
    const QString root = QDir::cleanPath(m_downloadFolder) + QLatin1Char('/');
    return QDir::cleanPath(local).startsWith(root);
}

void KAVResource::readIndexFile(QVector<ResourceCategory> &categories) const
{
    QFile file(indexFilePath());
    // A missing or unreadable file, or text that is not JSON, leaves only the built-in categories.
    if (!file.open(QIODevice::ReadOnly))
        return;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || doc.isNull())
        return;

    const QJsonArray elements = doc.array();
    for (const QJsonValue &value : elements) {
        const QJsonObject element = value.toObject();
        // The file may have been written by anyone: a type or name that could lead a
        // path out of the download folder drops that entry.
        const QString type = element.value(QLatin1String("type")).toString();
        if (!isValidTypeKey(type))
            continue;
        int position = typeIndexIn(categories, type);
        if (position < 0) {
            ResourceCategory added;
            added.type = type;
            categories << added;
            position = categories.size() - 1;
        }
        ResourceCategory &c = categories[position];
        // A string here replaces the names, also those of a built-in category.
        const QJsonValue names = element.value(QLatin1String("displayName"));
        if (names.isString())
            c.names = names.toString().split(QLatin1Char(','));

        const QString fileName = element.value(QLatin1String("fileName")).toString();
        // Pieces are "name,origin" joined by "|": "x.gif,1|,1|y.png,2" gives three items, the
        // middle one a removed slot.
        const QStringList pieces = fileName.split(QLatin1Char('|'), Qt::SkipEmptyParts);
        for (const QString &piece : pieces) {
            const QStringList parts = piece.split(QLatin1Char(','));
            if (parts.size() != 2)
                continue;
            bool ok = false;
            const int origin = parts.at(1).toInt(&ok);
            // A removed slot (no name) is kept, whether or not its file still lies
            // about, so the items after it keep their positions.
            const bool removedSlot = parts.at(0).isEmpty() && ok && (origin == 1 || origin == 2);
            if (!removedSlot && (!ok || !acceptItem(type, parts.at(0), origin)))
                continue;
            // Appended after the category's built-in items, so downloaded positions start at its
            // built-in count.
            c.items.append({parts.at(0), origin});
        }
    }
}

QVector<ResourceCategory> KAVResource::snapshot() const
{
    // Callers keep this copy, so they never hold the lock while building paths.
    QMutexLocker lock(&m_mutex);
    return m_categories;
}

QVector<ResourceCategory> KAVResource::categories() const
{
    return snapshot();
}

int KAVResource::backgroundTypeIndex(const QString &type) const
{
    return typeIndexIn(snapshot(), type);
}

QString KAVResource::backgroundPath(int typeIndex, int mode, int itemIndex) const
{
    return pathIn(snapshot(), m_downloadFolder, typeIndex, mode, itemIndex);
}

QString KAVResource::resourcePaths(const QString &type, int mode, const QString &indexes) const
{
    if (indexes.isEmpty())
        return QString();
    // Built-in borders are named by file name, downloaded ones by position; a border
    // named any other way is none, so a document cannot point the reader elsewhere.
    if (type == QLatin1String("lace")) {
        if (isBuiltInBorderName(indexes))
            return indexes;
        if (!isIndexList(indexes))
            return QString();
    }
    // A "#" text is a colour value and is returned as it is.
    if (indexes.startsWith(QLatin1Char('#')))
        return indexes;

    const QVector<ResourceCategory> categories = snapshot();
    const int position = typeIndexIn(categories, type);
    QStringList paths;
    // A piece that is not a number reads as 0, and an unknown type gives an empty path for every
    // piece; e.g. type "gif", indexes "0,2" and BareName give "b01.gif,b03.gif".
    for (const QString &piece : indexes.split(QLatin1Char(',')))
        paths << pathIn(categories, m_downloadFolder, position, mode, piece.toInt());
    return paths.join(QLatin1Char(','));
}

QStringList KAVResource::resourceImages(const QString &type, int mode) const
{
    const QVector<ResourceCategory> categories = snapshot();
    int first = 0;
    int last = categories.size() - 1;
    if (!type.isEmpty()) {
        first = last = typeIndexIn(categories, type);
        if (first < 0)
            return QStringList();
    }
    QStringList paths;
    for (int c = first; c <= last; ++c) {
        for (int i = 0; i < categories.at(c).items.size(); ++i)
            paths << pathIn(categories, m_downloadFolder, c, mode, i);
    }
    return paths;
}

QString KAVResource::validatePara(const QString &para) const
{
    static const QString none = QStringLiteral("0-0-0");
    if (para.startsWith(QLatin1String("bkclr")))
        return para;
    // Fields are the type, the comma-joined item indexes, then the rest, which is kept as it is.
    QStringList fields = para.split(QLatin1Char('-'));
    if (fields.size() < 3)
        return none;
    const QVector<ResourceCategory> categories = snapshot();
    const int position = typeIndexIn(categories, fields.at(0));
    if (position < 0)
        return none;
    const QList<ResourceItem> &items = categories.at(position).items;
    QStringList kept;
    for (const QString &index : fields.at(1).split(QLatin1Char(','))) {
        const int i = index.toInt();
        // Indexes past the end and removed items are dropped: with 168 gif items, "gif-3,500-1"
        // becomes "gif-3-1", and with none left the result is "0-0-0".
        if (i < items.size() && (i < 0 || !items.at(i).removed()))
            kept << index;
    }
    if (kept.isEmpty())
        return none;
    fields[1] = kept.join(QLatin1Char(','));
    return fields.join(QLatin1Char('-'));
}

QStringList KAVResource::resourceTypes(int languageIndex, bool xcOnly) const
{
    if (xcOnly)
        return {QStringLiteral("XC")};
    QStringList names;
    for (const ResourceCategory &c : snapshot()) {
        // XC and lace are skipped, so for categories after them a list position is two less than
        // the category position.
        if (c.type != QLatin1String("XC") && c.type != QLatin1String("lace"))
            names << displayName(c, languageIndex);
    }
    return names;
}

QString KAVResource::resourceTypeString(const QString &para, int languageIndex) const
{
    const QVector<ResourceCategory> categories = snapshot();
    const int position = typeIndexIn(categories, para.section(QLatin1Char('-'), 0, 0));
    // Only the type field is read; an unknown type or "0" gives the translated "None".
    if (position >= 0)
        return displayName(categories.at(position), languageIndex);
    return QCoreApplication::translate("KAVResource", "None");
}

int KAVResource::appendResource(int typePosition, const QString &name, int origin)
{
    int position = -1;
    {
        QMutexLocker lock(&m_mutex);
        if (typePosition < 0 || typePosition >= m_categories.size())
            return -1;
        ResourceCategory &c = m_categories[typePosition];
        // Removed slots are never reused, so a returned position is never given to another item.
        if (!acceptItem(c.type, name, origin))
            return -1;
        c.items.append({name, origin});
        position = c.items.size() - 1;
    }
    // Saved after the lock is released: saveDLIndex takes m_mutex again through snapshot, and
    // QMutex is not recursive.
    saveDLIndex();
    return position;
}

int KAVResource::addCategory(const QString &type, const QStringList &names, bool *added)
{
    if (added)
        *added = false;
    if (!isValidTypeKey(type))
        return -1;
    QMutexLocker lock(&m_mutex);
    const int position = typeIndexIn(m_categories, type);
    // An existing type returns its position, with *added false and its names left as they are.
    if (position >= 0)
        return position;
    ResourceCategory c;
    c.type = type;
    c.names = names;
    // Not saved here: the index lists only categories that hold downloaded items, so an empty
    // category would not be written anyway.
    m_categories.append(c);
    if (added)
        *added = true;
    return m_categories.size() - 1;
}

bool KAVResource::removeResource(const QString &type, int index)
{
    QString file;
    {
        QMutexLocker lock(&m_mutex);
        const int position = typeIndexIn(m_categories, type);
        if (position < 0)
            return false;
        ResourceCategory &c = m_categories[position];
        // Stored references count on the built-in items keeping their positions.
        if (index < builtInItemCount(position) || index >= c.items.size()
            || c.items.at(index).removed())
            return false;
        // The path is taken before the name is cleared, because pathIn gives nothing for a removed
        // item; colours have no file.
        if (c.type != QLatin1String("color"))
            file = pathIn(m_categories, m_downloadFolder, position, FilePath, index);
        // The slot stays: every later item keeps its position, and appending never
        // gives this one again.
        c.items[index].name.clear();
    }
    // Deleted outside the lock, and never for a resource path, which starts with ":".
    if (!file.isEmpty() && !file.startsWith(QLatin1Char(':')))
        QFile::remove(file);
    saveDLIndex();
    return true;
}

bool KAVResource::saveDLIndex() const
{
    // Serialises saves; the snapshot is taken inside, so the save that runs last writes the latest
    // list.
    QMutexLocker saving(&m_saveMutex);
    QJsonArray elements;
    for (const ResourceCategory &c : snapshot()) {
        QStringList pieces;
        for (const ResourceItem &item : c.items) {
            // Only downloaded items are written, removed slots included as ",1" or ",2", so that
            // later positions hold on the next start.
            if (item.origin > 0)
                pieces << item.name + QLatin1Char(',') + QString::number(item.origin);
        }
        if (pieces.isEmpty())
            continue;
        QJsonObject element;
        element.insert(QLatin1String("type"), c.type);
        element.insert(QLatin1String("displayName"), c.names.join(QLatin1Char(',')));
        element.insert(QLatin1String("fileName"), pieces.join(QLatin1Char('|')));
        elements.append(element);
    }
    if (elements.isEmpty()) {
        QFile::remove(indexFilePath());
        return true;
    }
    // Written beside and renamed over the old file, so a failed write keeps the old index.
    QDir().mkpath(m_downloadFolder);
    QSaveFile file(indexFilePath());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(elements).toJson(QJsonDocument::Indented));
    return file.commit();
}

void KAVResource::timeZoneOffset(int index, int *hours, int *minutes) const
{
    KAVTimeZones::standard().offset(index, hours, minutes);
}
