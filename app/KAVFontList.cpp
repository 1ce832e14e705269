/*
 * Builds the font list the operator picks from and translates between families and list positions.
 * setupFonts registers fonts with Qt's application font database in a fixed order: the resource
 * fonts, the system general font, the local fonts remembered in the settings, then every file in
 * the download folder. Each family goes into a families list and its display name into a names
 * list at the same position. addLocalFont also saves the family and its path, which setupFonts
 * reads on the next start. fontIndex and fontName count the shown system families after the
 * registered ones.
 */
#include "app/KAVFontList.h"

#include <QDir>
#include <QFontDatabase>
#include <QResource>

#include <climits>

#include "model/KAVPaths.h"

namespace {
const QString kLocalFonts = QStringLiteral("localFonts");
// The number of comma-separated names a downloaded font must carry before one is picked by
// language.
constexpr int kLanguageCount = 14;
constexpr int kDefaultPosition = 3; // "bs.ttf"

// The first family of a registered font (-1: none registered).
QString firstFamily(int id)
{
    // A negative id is the font database's result for a failed registration, so its families are
    // not asked for.
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    return families.isEmpty() ? QString() : families.first();
}
} // namespace

const QStringList &KAVFontList::builtInFiles()
{
    static const QStringList files{QStringLiteral("st.ttf"), QStringLiteral("ht.ttf"),
                                   QStringLiteral("kt.ttf"), QStringLiteral("bs.ttf")};
    return files;
}

KAVFontList::KAVFontList(const QString &downloadFolder)
    : m_downloadFolder(downloadFolder.isEmpty() ? KAVPaths::appFile(QStringLiteral("Download/Font/"))
                                                : downloadFolder)
{
    if (!m_downloadFolder.endsWith(QLatin1Char('/')))
        m_downloadFolder += QLatin1Char('/');
}

QString KAVFontList::registerFont(const QString &path)
{
    if (path.isEmpty())
        return QString();
    return firstFamily(QFontDatabase::addApplicationFont(path));
}

QString KAVFontList::registerResourceFont(const QString &path)
{
    // A stored (uncompressed) resource stays mapped for the whole process: the font
    // database reads it in place, touching only the tables it needs, where a copy would
    // fault in megabytes of fresh memory at start-up.
    const QResource resource(path);
    // Compressed, empty or oversized resources go through registerFont instead, which loads the
    // font from the path; the INT_MAX bound keeps the size within the int that fromRawData takes.
    if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression
        || !resource.data() || resource.size() <= 0 || resource.size() > INT_MAX)
        return registerFont(path);
    // fromRawData wraps the mapped bytes without copying them.
    const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()),
                                                    int(resource.size()));
    return firstFamily(QFontDatabase::addApplicationFontFromData(data));
}

void KAVFontList::setupFonts(int languageIndex)
{
    for (const QString &file : builtInFiles()) {
        const QString family = registerResourceFont(QStringLiteral(":/fonts/") + file);
        if (!family.isEmpty())
            m_fontFamilies << family;
    }
    m_fontFamilies << QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    m_fontDisplayNames << QLatin1String(QT_TRANSLATE_NOOP("LEDManager", "SongTi"))
                       << QLatin1String(QT_TRANSLATE_NOOP("LEDManager", "HeiTi"))
                       << QLatin1String(QT_TRANSLATE_NOOP("LEDManager", "KaiTi"))
                       << QLatin1String(QT_TRANSLATE_NOOP("LEDManager", "BiaoSong"))
                       << QLatin1String(QT_TRANSLATE_NOOP("LEDManager", "System"));
    // Counts the entries that are translation keys, five here, which fontDisplayNames translates
    // on every call.
    m_builtInNames = m_fontDisplayNames.size();

    const QString local = m_tools.stringValue(kLocalFonts);
    if (!local.isEmpty()) {
        // The stored value is a list of families joined by the field separator, and each family is
        // itself a settings key whose value is the font file's path, as addLocalFont writes them.
        for (const QString &key : local.split(KAVPublicTools::fieldSeparator())) {
            // A font whose file has gone is skipped; its entry stays for a later start.
            const QString family = registerFont(m_tools.stringValue(key));
            if (family.isEmpty())
                continue;
            m_fontFamilies << family;
            m_fontDisplayNames << family;
        }
    }

    const QFileInfoList files = QDir(m_downloadFolder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot);
    for (const QFileInfo &file : files) {
        const QString family = registerFont(file.absoluteFilePath());
        if (family.isEmpty())
            continue;
        m_fontFamilies << family;
        // The settings value stored under the file's name holds the display names, one per
        // language.
        m_fontDisplayNames << downloadedDisplayName(m_tools.stringValue(file.fileName()), family,
                                                    languageIndex);
    }
}

QString KAVFontList::downloadedDisplayName(const QString &names, const QString &family,
                                           int languageIndex)
{
    const QStringList list = names.split(QLatin1Char(','));
    // With 14 names "a,b,c,…" and languageIndex 2 this gives "c"; with only 13 names, or an index
    // past the list, the family is shown instead.
    return list.size() < kLanguageCount || languageIndex < 0 || languageIndex >= list.size()
               ? family
               : list.at(languageIndex);
}

bool KAVFontList::addDownloadedFont(const QString &family, const QString &displayName)
{
    if (family.isEmpty() || m_fontFamilies.contains(family))
        return false;
    m_fontFamilies << family;
    m_fontDisplayNames << displayName;
    return true;
}

bool KAVFontList::addLocalFont(const QString &pathOrUrl)
{
    const QString path = KAVPaths::toLocalPath(pathOrUrl);
    const QString family = registerFont(path);
    if (family.isEmpty())
        return false;
    // A family that is already listed counts as success, but it is not saved a second time in the
    // settings.
    if (m_fontFamilies.contains(family))
        return true;
    m_fontFamilies << family;
    m_fontDisplayNames << family;
    const QString local = m_tools.stringValue(kLocalFonts);
    m_tools.setStringValue(kLocalFonts, local.isEmpty()
                                            ? family
                                            : local + KAVPublicTools::fieldSeparator() + family);
    m_tools.setStringValue(family, path);
    return true;
}

void KAVFontList::setSystemFontsShown(bool shown)
{
    m_systemFontFamilies = shown ? QFontDatabase().families() : QStringList();
}

QStringList KAVFontList::fontDisplayNames() const
{
    QStringList names = m_fontDisplayNames;
    // Only the first m_builtInNames entries are keys; later entries are families or downloaded
    // names and are shown as they are.
    for (int i = 0; i < m_builtInNames && i < names.size(); ++i)
        names[i] = QCoreApplication::translate("LEDManager", m_fontDisplayNames.at(i).toUtf8().constData());
    return names;
}

QStringList KAVFontList::allFonts(bool systemFontsShown) const
{
    QStringList all = fontDisplayNames() + m_systemFontFamilies;
    // The toggle entry always comes last, at position n+m.
    all << (systemFontsShown ? QCoreApplication::translate("LEDManager", "hideSystemFonts")
                             : QCoreApplication::translate("LEDManager", "loadSystemFonts"));
    return all;
}

int KAVFontList::fontIndex(const QString &fontName) const
{
    const int own = m_fontFamilies.indexOf(fontName);
    if (own >= 0)
        return own;
    // System families are numbered after all the registered ones: with 6 registered families, the
    // first system family is at position 6.
    const int system = m_systemFontFamilies.indexOf(fontName);
    if (system >= 0)
        return m_fontFamilies.size() + system;
    return kDefaultPosition;
}

QString KAVFontList::fontName(int index) const
{
    const int n = m_fontFamilies.size();
    if (index >= 0 && index < n)
        return m_fontFamilies.at(index);
    if (index >= n && index < n + m_systemFontFamilies.size())
        return m_systemFontFamilies.at(index - n);
    // Out-of-range positions, the toggle entry among them, give the family at position 3, or
    // defaultFamily() when fewer than four families are registered.
    return m_fontFamilies.value(kDefaultPosition, defaultFamily());
}
