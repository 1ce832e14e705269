/*
 * Loads the catalogue of scans, work modes and cards, a JSON object with one table of each for two
 * colour classes, and answers the configuration pages' lookups from it. The constructor prefers a
 * Configure.json in the given folder, but only when isCompleteCatalogue finds all six tables
 * non-empty and the text parses; otherwise it loads the built-in resource. load and parseJson
 * share m_rawText: load swaps in new text and puts the previous text back when parsing fails, and
 * readTables replaces only the tables present in the document. Every lookup takes colour class 0
 * or 1 and treats any other class as an empty table. Unknown codes or indexes fall back to first
 * rows or fixed values.
 */
#include "model/KAVSettings.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QVarLengthArray>
#include <QtGlobal>

#include <algorithm>

namespace {

// Index 0 of each pair belongs to colour class 0 and index 1 to class 1. isCompleteCatalogue,
// parseJson and readTables walk the three arrays together.
const char *const kScanKeys[2] = {"ScanSD", "ScanF"};
const char *const kWorkModeKeys[2] = {"workModeSD", "workModeF"};
const char *const kCardKeys[2] = {"cardSD", "cardF"};

bool validClass(int colorClass)
{
    // The class indexes two-element arrays, so anything else must be turned away before indexing.
    return colorClass == 0 || colorClass == 1;
}

QStringList captionTexts(const QJsonValue &value)
{
    // Each caption item is an object whose "tr" text is kept in order. A non-array value gives an
    // empty list, and an item without "tr" gives an empty text, so later positions still line up
    // with their languages.
    QStringList texts;
    const QJsonArray items = value.toArray();
    for (const QJsonValue &item : items)
        texts << item.toObject().value(QLatin1String("tr")).toString();
    return texts;
}

// The catalogue writes a scan's caption in English and in Chinese only. For the other
// languages the English caption is read as the list of phrases it is made of and each
// known phrase is translated; a phrase the program does not know stays as written.
const char *const kScanPhrases[] = {
    QT_TRANSLATE_NOOP("KAVSettings", "single colour"), QT_TRANSLATE_NOOP("KAVSettings", "dual colour"),
    QT_TRANSLATE_NOOP("KAVSettings", "full colour"),   QT_TRANSLATE_NOOP("KAVSettings", "straight"),
    QT_TRANSLATE_NOOP("KAVSettings", "Z-shaped"),      QT_TRANSLATE_NOOP("KAVSettings", "U-shaped"),
    QT_TRANSLATE_NOOP("KAVSettings", "reverse Z"),     QT_TRANSLATE_NOOP("KAVSettings", "two groups interleaved"),
    QT_TRANSLATE_NOOP("KAVSettings", "no decoder"),    QT_TRANSLATE_NOOP("KAVSettings", "shift decoder"),
};

QString scanPhrase(const QString &phrase)
{
    // Exact phrases are tried first. tr receives the same literal that QT_TRANSLATE_NOOP marked,
    // so the lookup key matches the translation entry.
    for (const char *known : kScanPhrases) {
        if (phrase == QLatin1String(known))
            return KAVSettings::tr(known);
    }
    // Phrases with a number keep the number and translate only the pattern. For example, "2/4
    // scan" becomes tr("%1 scan") with 2/4 filled in.
    static const QRegularExpression scan(QStringLiteral("^(\\d+/\\d+) scan$"));
    static const QRegularExpression unit(QStringLiteral("^(\\d+x\\d+) unit$"));
    static const QRegularExpression rows(QStringLiteral("^(\\d+) rows$"));
    static const QRegularExpression decoder(QStringLiteral("^(\\d+) decoder$"));
    QRegularExpressionMatch m;
    if ((m = scan.match(phrase)).hasMatch())
        return KAVSettings::tr("%1 scan").arg(m.captured(1));
    if ((m = unit.match(phrase)).hasMatch())
        return KAVSettings::tr("%1 unit").arg(m.captured(1));
    if ((m = rows.match(phrase)).hasMatch())
        return KAVSettings::tr("%1 rows").arg(m.captured(1));
    if ((m = decoder.match(phrase)).hasMatch())
        return KAVSettings::tr("%1 decoder").arg(m.captured(1));
    return phrase;
}

QString translatedScanCaption(const QString &english)
{
    // The split is on ", " exactly. A comma without a following space leaves one longer phrase,
    // which matches nothing and stays in English.
    QStringList phrases = english.split(QStringLiteral(", "));
    for (QString &p : phrases)
        p = scanPhrase(p);
    return phrases.join(QStringLiteral(", "));
}

// Caption lists come from downloadable documents and may be shorter than expected.
QString captionAt(const QStringList &caption, int index)
{
    return index >= 0 && index < caption.size() ? caption.at(index) : QString();
}

} // namespace

KAVSettings::KAVSettings(const QString &folder, QObject *parent)
    : QObject(parent)
{
    // An empty folder skips the local copy and goes straight to the built-in catalogue.
    if (!folder.isEmpty()) {
        QString local = folder;
        if (!local.endsWith(QLatin1Char('/')))
            local += QLatin1Char('/');
        // A folder "/data" becomes "/data/Configure.json", and a folder that already ends in a
        // slash does not get a second one.
        local += QLatin1String("Configure.json");
        if (QFileInfo::exists(local)) {
            QString text;
            // A local copy only replaces the built-in one as a whole: a broken or partial
            // download must not leave the program without cards or scans.
            if (readText(local, text) && isCompleteCatalogue(text)) {
                m_rawText = text;
                // parseJson has already read the tables, so returning here leaves the built-in
                // file unread.
                if (parseJson() == 0)
                    return;
            }
            qWarning("KAVSettings: %s is not a complete catalogue; using the built-in one",
                     qPrintable(local));
            // Cleared so that load saves an empty text as its previous one; otherwise a failing
            // built-in file would bring back the refused local text.
            m_rawText.clear();
        }
    }
    // A failure only logs a warning; construction still completes, and the lookups fall back on
    // their defaults.
    const int result = load(builtInFile());
    if (result != 0)
        qWarning("KAVSettings: the built-in catalogue does not load (%d)", result);
}

QString KAVSettings::builtInFile()
{
    return QStringLiteral(":/configure/Configure.json");
}

bool KAVSettings::readText(const QString &fileName, QString &text)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    // An empty file counts as unreadable, so load reports Unreadable rather than a JSON error.
    if (bytes.isEmpty())
        return false;
    text = QString::fromUtf8(bytes);
    return true;
}

bool KAVSettings::isCompleteCatalogue(const QString &text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isObject())
        return false;
    const QJsonObject object = doc.object();
    // Stricter than parseJson: every one of the six tables must be a non-empty array, while
    // parseJson accepts missing ones.
    for (int c = 0; c < 2; ++c) {
        for (const char *key : {kScanKeys[c], kWorkModeKeys[c], kCardKeys[c]}) {
            const QJsonValue value = object.value(QLatin1String(key));
            if (!value.isArray() || value.toArray().isEmpty())
                return false;
        }
    }
    return true;
}

int KAVSettings::load(const QString &fileName)
{
    QString text;
    if (!readText(fileName, text))
        return Unreadable;
    // parseJson leaves the tables untouched when it fails, so restoring the old text keeps
    // m_rawText in step with the tables.
    const QString previous = m_rawText;
    m_rawText = text;
    const int result = parseJson();
    if (result != 0)
        m_rawText = previous;
    return result;
}

int KAVSettings::parseJson()
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(m_rawText.toUtf8(), &error);
    // A syntax error returns QJsonParseError's own code; NotAnObject and MalformedTable cover the
    // other refusals, and 0 means success.
    if (error.error != QJsonParseError::NoError)
        return error.error;
    if (!doc.isObject())
        return NotAnObject;
    // A table that is named but is no array means a damaged document, not "keep this
    // table": the whole document is refused, as a local copy would be at start-up.
    const QJsonObject object = doc.object();
    // All six keys are checked before readTables runs, so a refusal leaves every table as it was,
    // never half replaced.
    for (int c = 0; c < 2; ++c) {
        for (const char *key : {kScanKeys[c], kWorkModeKeys[c], kCardKeys[c]}) {
            const auto it = object.constFind(QLatin1String(key));
            if (it != object.constEnd() && !it.value().isArray())
                return MalformedTable;
        }
    }
    readTables(object);
    return 0;
}

void KAVSettings::readTables(const QJsonObject &doc)
{
    // ver is overwritten only when present, so a document without it keeps the previous version.
    if (doc.contains(QLatin1String("ver")))
        m_version = doc.value(QLatin1String("ver")).toInt();

    // A key that is absent leaves that table as it was.
    for (int c = 0; c < 2; ++c) {
        const QJsonValue value = doc.value(QLatin1String(kScanKeys[c]));
        if (!value.isArray())
            continue;
        QVector<ScanRecord> &table = m_scans[c];
        // A present table is replaced whole, even by an empty array. Rows that are not objects
        // become records of empty texts, zeros and false.
        table.clear();
        const QJsonArray rows = value.toArray();
        for (const QJsonValue &v : rows) {
            const QJsonObject o = v.toObject();
            ScanRecord r;
            r.para = o.value(QLatin1String("para")).toString();
            r.code = o.value(QLatin1String("code")).toInt();
            r.type = o.value(QLatin1String("type")).toString();
            r.normal = o.value(QLatin1String("normal")).toBool();
            r.perWidth = o.value(QLatin1String("perWidth")).toInt();
            r.perHeight = o.value(QLatin1String("perHeight")).toInt();
            r.caption = captionTexts(o.value(QLatin1String("caption")));
            table.append(r);
        }
    }
    for (int c = 0; c < 2; ++c) {
        const QJsonValue value = doc.value(QLatin1String(kWorkModeKeys[c]));
        if (!value.isArray())
            continue;
        QVector<WorkModeRecord> &table = m_workModes[c];
        table.clear();
        const QJsonArray rows = value.toArray();
        for (const QJsonValue &v : rows) {
            const QJsonObject o = v.toObject();
            WorkModeRecord r;
            r.para = o.value(QLatin1String("para")).toString();
            r.both = o.value(QLatin1String("both")).toInt();
            r.caption = captionTexts(o.value(QLatin1String("caption")));
            table.append(r);
        }
    }
    for (int c = 0; c < 2; ++c) {
        const QJsonValue value = doc.value(QLatin1String(kCardKeys[c]));
        if (!value.isArray())
            continue;
        QVector<CardRecord> &table = m_cards[c];
        table.clear();
        const QJsonArray rows = value.toArray();
        for (const QJsonValue &v : rows) {
            const QJsonObject o = v.toObject();
            CardRecord r;
            // num is the code by which findCard, cardIndex, cardName and supportedScans pick a
            // card.
            r.num = o.value(QLatin1String("num")).toInt();
            r.name = o.value(QLatin1String("name")).toString();
            r.support = o.value(QLatin1String("support")).toString();
            r.maxArea = o.value(QLatin1String("maxArea")).toString();
            r.workMode = o.value(QLatin1String("workMode")).toString();
            r.romSize = o.value(QLatin1String("romSize")).toInt();
            r.extIOPins = o.value(QLatin1String("extIOPins")).toString();
            r.extModules = o.value(QLatin1String("extModules")).toString();
            r.extType = o.value(QLatin1String("extType")).toInt();
            table.append(r);
        }
    }
}

const QVector<KAVSettings::ScanRecord> &KAVSettings::scans(int colorClass) const
{
    // A static empty table lets an invalid class return a reference, just as a valid class does.
    static const QVector<ScanRecord> none;
    return validClass(colorClass) ? m_scans[colorClass] : none;
}

const QVector<KAVSettings::WorkModeRecord> &KAVSettings::workModes(int colorClass) const
{
    static const QVector<WorkModeRecord> none;
    return validClass(colorClass) ? m_workModes[colorClass] : none;
}

const QVector<KAVSettings::CardRecord> &KAVSettings::cards(int colorClass) const
{
    static const QVector<CardRecord> none;
    return validClass(colorClass) ? m_cards[colorClass] : none;
}

const KAVSettings::CardRecord *KAVSettings::findCard(int colorClass, int code) const
{
    for (const CardRecord &card : cards(colorClass)) {
        // If codes repeat, the first card with the code wins.
        if (card.num == code)
            return &card;
    }
    return nullptr;
}

const KAVSettings::ScanRecord *KAVSettings::findScan(int colorClass, int scanNumber) const
{
    for (const ScanRecord &scan : scans(colorClass)) {
        if (scan.code == scanNumber)
            return &scan;
    }
    return nullptr;
}

QStringList KAVSettings::cardNames(int colorClass) const
{
    QStringList names;
    for (const CardRecord &card : cards(colorClass))
        names << card.name;
    return names;
}

int KAVSettings::cardCode(int colorClass, int index) const
{
    const QVector<CardRecord> &table = cards(colorClass);
    // An index outside the table gives code 0.
    return index >= 0 && index < table.size() ? table.at(index).num : 0;
}

int KAVSettings::cardIndex(int colorClass, int code) const
{
    const QVector<CardRecord> &table = cards(colorClass);
    for (int i = 0; i < table.size(); ++i) {
        if (table.at(i).num == code)
            return i;
    }
    // An unknown code maps to index 0, the first card, which cannot be told apart from a real
    // match at index 0.
    return 0;
}

QString KAVSettings::cardName(int code) const
{
    // Class 0 is searched before class 1, so a code present in both gives class 0's name.
    for (int c = 0; c < 2; ++c) {
        if (const CardRecord *card = findCard(c, code))
            return card->name;
    }
    return QString();
}

QStringList KAVSettings::cardExtInfo(int colorClass, int index) const
{
    const QVector<CardRecord> &table = cards(colorClass);
    if (index < 0 || index >= table.size())
        return {QString(), QString()};
    return {table.at(index).extIOPins, table.at(index).extModules};
}

QString KAVSettings::maxArea(int colorClass, int code) const
{
    if (const CardRecord *card = findCard(colorClass, code))
        return card->maxArea;
    const QVector<CardRecord> &table = cards(colorClass);
    // An unknown code falls back to the first card's maxArea, and an empty table to an empty text.
    return table.isEmpty() ? QString() : table.first().maxArea;
}

int KAVSettings::romSize(int colorClass, int code) const
{
    const CardRecord *card = findCard(colorClass, code);
    // 8 is returned for any code with no card in the class.
    return card ? card->romSize : 8;
}

QString KAVSettings::scanPara(int colorClass, int scanNumber) const
{
    // -1 skips the search and takes the first scan's para, and an unknown number does the same.
    if (scanNumber != -1) {
        if (const ScanRecord *scan = findScan(colorClass, scanNumber))
            return scan->para;
    }
    const QVector<ScanRecord> &table = scans(colorClass);
    return table.isEmpty() ? QString() : table.first().para;
}

// A step below 1 would make the page's width and height lists endless.
int KAVSettings::scanPerWidth(int colorClass, int scanNumber) const
{
    const ScanRecord *scan = findScan(colorClass, scanNumber);
    return scan && scan->perWidth >= 1 ? scan->perWidth : 32;
}

int KAVSettings::scanPerHeight(int colorClass, int scanNumber) const
{
    const ScanRecord *scan = findScan(colorClass, scanNumber);
    // Like scanPerWidth, an unknown scan or a step below 1 gives a fixed value, here 16.
    return scan && scan->perHeight >= 1 ? scan->perHeight : 16;
}

QVector<const KAVSettings::ScanRecord *>
KAVSettings::supportedScans(int colorClass, int code, const QString &filter) const
{
    // The pointers point into m_scans and stay valid only until readTables replaces that class's
    // scan table.
    QVector<const ScanRecord *> result;
    const CardRecord *card = nullptr;
    for (const CardRecord &c : cards(colorClass)) {
        // A card with an empty support list is passed over, so a later row with the same code and
        // a list can still be used.
        if (c.num == code && !c.support.isEmpty()) {
            card = &c;
            break;
        }
    }
    if (!card)
        return result;
    // The listed numbers read once; an entry not written as QString::number writes it
    // (spaces, leading zeros) matches no scan, as a text comparison would have it.
    QVarLengthArray<int, 128> support;
    for (const QStringRef &entry : card->support.splitRef(QLatin1Char(','))) {
        bool ok = false;
        const int code = entry.toInt(&ok);
        if (ok && entry == QString::number(code))
            support.append(code);
    }
    // Sorted, so that each scan of the table finds how often it is listed by a binary
    // search: a screen group asks this once for every slot it fills.
    std::sort(support.begin(), support.end());
    // "all" and "normal" are special filters; any other text is compared with each scan's type.
    const bool all = filter == QLatin1String("all");
    const bool normal = filter == QLatin1String("normal");
    for (const ScanRecord &scan : scans(colorClass)) {
        // A number listed twice is a mistake of the table, not a supported scan.
        const auto listed = std::equal_range(support.cbegin(), support.cend(), scan.code);
        if (listed.second - listed.first != 1)
            continue;
        // With "normal", only scans flagged normal are kept, plus any whose type equals "normal".
        // With "all", every supported scan is kept.
        if (scan.type == filter || all || (normal && scan.normal))
            result.append(&scan);
    }
    return result;
}

QStringList KAVSettings::scanNumbers(int colorClass, int code, const QString &filter) const
{
    QStringList numbers;
    for (const ScanRecord *scan : supportedScans(colorClass, code, filter))
        numbers << QString::number(scan->code);
    return numbers;
}

QStringList KAVSettings::scanDescriptions(int colorClass, int code, const QString &filter,
                                          int language) const
{
    // Language 12 reads caption item 1, 13 reads item 2 and 14 reads item 3; every language up to
    // 11 reads item 0. captionAt gives an empty text for an item past the list's end.
    const int item = qMax(language - 11, 0);
    // English (2) and Chinese (12, 13) are the catalogue's own; the others translate item 0
    const bool translate = item == 0 && language != 2 && language >= 0 && language < 14;
    QStringList descriptions;
    for (const ScanRecord *scan : supportedScans(colorClass, code, filter)) {
        const QString caption = captionAt(scan->caption, item);
        descriptions << (translate ? translatedScanCaption(caption) : caption);
    }
    return descriptions;
}

QStringList KAVSettings::scanTypes(int colorClass, int code) const
{
    // The two fixed filters come first and are translated. Scan types follow untranslated, in
    // table order and without repeats, because supportedScans compares them with the filter as
    // written.
    QStringList types{tr("all"), tr("normal")};
    QStringList seen;
    for (const ScanRecord *scan : supportedScans(colorClass, code, QStringLiteral("all"))) {
        if (!scan->type.isEmpty() && !seen.contains(scan->type)) {
            seen << scan->type;
            types << scan->type;
        }
    }
    return types;
}

QStringList KAVSettings::workModeNames(int colorClass, int code, int language) const
{
    QStringList names;
    const CardRecord *card = findCard(colorClass, code);
    if (!card)
        return names;
    const QVector<WorkModeRecord> &table = workModes(colorClass);
    // An empty workMode list means the card offers every mode of its class.
    if (card->workMode.isEmpty()) {
        for (const WorkModeRecord &mode : table)
            names << captionAt(mode.caption, language);
        return names;
    }
    // Otherwise the entries are indexes into the class's mode table. Texts that do not parse, or
    // fall outside the table, are skipped: "0,x,9" with three modes gives one name.
    const QStringList indexes = card->workMode.split(QLatin1Char(','));
    for (const QString &text : indexes) {
        bool ok = false;
        const int index = text.toInt(&ok, 10);
        if (ok && index >= 0 && index < table.size())
            names << captionAt(table.at(index).caption, language);
    }
    return names;
}

QString KAVSettings::workModePara(int colorClass, int index) const
{
    const QVector<WorkModeRecord> &table = workModes(colorClass);
    if (table.isEmpty())
        return QString();
    // An index out of range falls back to the first mode's para; only an empty table gives an
    // empty text.
    return table.at(index >= 0 && index < table.size() ? index : 0).para;
}

int KAVSettings::canBoth(int colorClass, int index) const
{
    const QVector<WorkModeRecord> &table = workModes(colorClass);
    // An index outside the table gives 0.
    return index >= 0 && index < table.size() ? table.at(index).both : 0;
}

bool KAVSettings::isConfigValid(int colorClass, int code, int scanNumber,
                                const QString &filter, int workMode) const
{
    Q_UNUSED(workMode)
    if (!findCard(colorClass, code) || !findScan(colorClass, scanNumber))
        return false;
    // Once card and scan exist, "all" and "normal" are accepted; any other filter must be one of
    // the card's scan types. The scan is looked up in the class's whole table, not only among the
    // card's supported scans.
    return filter == QLatin1String("all") || filter == QLatin1String("normal")
        || scanTypes(colorClass, code).contains(filter);
}
